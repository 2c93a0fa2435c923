// Card equality: positional, as parsed, floats by value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "v1/quillet/vcard.h"

namespace v1::quillet {
namespace {

VCardEntry eq_entry(std::optional<std::string> group, VCardProperty name, std::vector<VCardParameter> params,
                    std::vector<VCardValue> values) {
  return VCardEntry{std::move(group), std::move(name), std::move(params), std::move(values)};
}
VCardEntry eq_fn(std::string text) {
  return eq_entry(std::nullopt, VCardProperty::known(5), {}, {VCardValue{VCardText{std::move(text)}}});
}
VCardEntry eq_value(VCardValue value) { return eq_entry(std::nullopt, VCardProperty::known(26), {}, {std::move(value)}); }
VCardEntry eq_param(VCardParameterValue value) {
  return eq_entry(std::nullopt, VCardProperty::known(26), {VCardParameter{VCardParameterName::named("X-P"), std::move(value)}},
                  {});
}

bool cards_equal(const std::vector<VCardEntry>& a, const std::vector<VCardEntry>& b) {
  return a.size() == b.size() && VCard::eq(a, b, a.size());
}

TEST(V1VCardEquality, Cases) {
  PartialDateTime zero_plus;
  zero_plus.year = 2024;
  zero_plus.tz_hour = 0;
  PartialDateTime zero_minus = zero_plus;
  zero_minus.tz_minus = true;
  const struct {
    std::string name;
    std::vector<VCardEntry> a;
    std::vector<VCardEntry> b;
    bool equal;
  } cases[] = {
      {"no entries", {}, {}, true},
      {"same entries", {eq_fn("a"), eq_fn("b")}, {eq_fn("a"), eq_fn("b")}, true},
      {"other order", {eq_fn("a"), eq_fn("b")}, {eq_fn("b"), eq_fn("a")}, false},
      {"group against none",
       {eq_entry("g", VCardProperty::known(5), {}, {})},
       {eq_entry(std::nullopt, VCardProperty::known(5), {}, {})},
       false},
      {"groups differing in case",
       {eq_entry("g", VCardProperty::known(5), {}, {})},
       {eq_entry("G", VCardProperty::known(5), {}, {})},
       false},
      {"other name reading like a standard one",
       {eq_entry(std::nullopt, VCardProperty{VCardProperty::kOther, "FN"}, {}, {})},
       {eq_entry(std::nullopt, VCardProperty::known(5), {}, {})},
       false},
      {"NaN", {eq_value(VCardValue{std::nan("")})}, {eq_value(VCardValue{std::nan("")})}, false},
      {"zero and negative zero", {eq_value(VCardValue{0.0})}, {eq_value(VCardValue{-0.0})}, true},
      {"integer against float", {eq_value(VCardValue{int64_t{1}})}, {eq_value(VCardValue{1.0})}, false},
      {"media type against none",
       {eq_value(VCardValue{Box<Data>(Data{"image/png", "x"})})},
       {eq_value(VCardValue{Box<Data>(Data{std::nullopt, "x"})})},
       false},
      {"sign of a zero offset", {eq_value(VCardValue{zero_plus})}, {eq_value(VCardValue{zero_minus})}, false},
      {"component texts", {eq_value(VCardValue{VCardComponent{{"a", "b"}}})}, {eq_value(VCardValue{VCardComponent{{"a"}}})},
       false},
      {"list item as text against a position",
       {eq_param(std::vector<VCardJsComp>{VCardJsSeparator{"1"}})},
       {eq_param(std::vector<VCardJsComp>{VCardJsPosition{1, 0}})},
       false},
      {"parameters without value", {eq_param(VCardNull{})}, {eq_param(VCardNull{})}, true},
      {"text against number parameter", {eq_param(std::string("1"))}, {eq_param(1u)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(cards_equal(c.a, c.b), c.equal) << c.name;
}

TEST(V1VCardEquality, CardWithNaNIsUnequalToItself) {
  const std::vector<VCardEntry> card{eq_fn("a"), eq_value(VCardValue{std::nan("")})};
  EXPECT_FALSE(VCard::eq(card, card, card.size()));
  // Only the given number of entries is compared.
  EXPECT_TRUE(VCard::eq(card, card, 1));
}

}  // namespace
}  // namespace v1::quillet
