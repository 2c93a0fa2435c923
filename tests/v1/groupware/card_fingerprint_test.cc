// Contact card text fingerprints over cards in memory and stored cards, and
// the reader of stored cards.
#include <gtest/gtest.h>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/groupware/card_fingerprint.h"

namespace v1::groupware {
namespace {

using namespace v1::quillet;
using platform::codec::put_fixed_le;

uint64_t xxh(std::string_view t) { return platform::hash::xxh3_64(t); }

VCardEntry card_entry(std::string_view property, std::vector<VCardValue> values) {
  auto name = VCardProperty::find(property).value_or(VCardProperty{VCardProperty::kOther, std::string(property)});
  return VCardEntry{std::nullopt, std::move(name), {}, std::move(values)};
}
VCardValue card_text(std::string t) { return VCardValue{VCardText{std::move(t)}}; }

TEST(V1CardFingerprint, InMemory) {
  struct Case {
    const char* what;
    VCard card;
    uint64_t expected;
  } cases[] = {
      {"an empty card", VCard{}, 0},
      {"FN Ann", VCard{{card_entry("FN", {card_text("Ann")})}}, xxh("Ann")},
      {"two FN in either order",
       VCard{{card_entry("FN", {card_text("B")}), card_entry("FN", {card_text("Ann")})}}, xxh("Ann") ^ xxh("B")},
      {"two equal NOTE texts cancel", VCard{{card_entry("NOTE", {card_text("n")}), card_entry("NOTE", {card_text("n")})}}, 0},
      {"N parts each on their own, the empty one too",
       VCard{{card_entry("N", {VCardValue{VCardComponent{{"Doe", "Jane", ""}}}})}}, xxh("Doe") ^ xxh("Jane") ^ xxh("")},
      {"KIND as its keyword", VCard{{card_entry("KIND", {VCardValue{VCardKind::Group}})}}, xxh("GROUP")},
      {"BDAY, PHOTO, URL and X- entries count nothing",
       VCard{{card_entry("BDAY", {card_text("x")}), card_entry("PHOTO", {card_text("y")}),
              card_entry("URL", {card_text("z")}), card_entry("X-FOO", {card_text("w")})}},
       0},
      {"numbers count nothing", VCard{{card_entry("NOTE", {VCardValue{int64_t{5}}})}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(card_text_fingerprint(c.card), c.expected) << c.what;
  EXPECT_EQ(text_fingerprint_add(text_fingerprint_add(0, "a"), "a"), 0u);
}

// Lays out a stored card: FN "Ann", N "Doe;Jane", a named X-FOO "w".
struct StoredCardImage {
  std::vector<uint8_t> bytes;

  static void inline_text(std::vector<uint8_t>& out, std::string_view t) {
    out.insert(out.end(), t.begin(), t.end());
    out.insert(out.end(), 8 - t.size(), 0xFF);
  }
  static void list_field(std::vector<uint8_t>& out, std::size_t target, uint32_t count) {
    put_fixed_le(out, static_cast<int32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(out.size())));
    put_fixed_le(out, count);
  }
  static std::vector<uint8_t> build() {
    std::vector<uint8_t> out;
    const std::size_t fn_value = out.size();
    out.push_back(0);
    inline_text(out, "Ann");
    out.resize(fn_value + 19, 0);
    const std::size_t parts = out.size();
    inline_text(out, "Doe");
    inline_text(out, "Jane");
    const std::size_t n_value = out.size();
    out.push_back(9);
    list_field(out, parts, 2);
    out.resize(n_value + 19, 0);
    const std::size_t x_value = out.size();
    out.push_back(0);
    inline_text(out, "w");
    out.resize(x_value + 19, 0);
    const std::size_t entries = out.size();
    const auto entry = [&](uint8_t kind, std::string_view name, std::size_t value) {
      const std::size_t at = out.size();
      out.insert(out.end(), 9, 0);  // no group
      out.push_back(kind);
      if (kind == 0) {
        inline_text(out, name);
      } else {
        out.insert(out.end(), 8, 0);
      }
      list_field(out, at, 0);  // no parameters
      list_field(out, value, 1);
    };
    entry(static_cast<uint8_t>(VCardProperty::find("FN")->id + 1), "", fn_value);
    entry(static_cast<uint8_t>(VCardProperty::kN + 1), "", n_value);
    entry(0, "X-FOO", x_value);
    list_field(out, entries, 3);
    return out;
  }
};

store::Archive unchecked(std::vector<uint8_t> payload) {
  store::Archive a;
  a.payload = std::move(payload);
  a.form = 2;
  return a;
}

TEST(V1CardFingerprint, StoredCardsReadAndAgree) {
  auto card = contact::storage::read_archived(unchecked(StoredCardImage::build()));
  ASSERT_TRUE(card.has_value()) << card.error().event_type().name();
  const VCard same{{card_entry("FN", {card_text("Ann")}), card_entry("N", {VCardValue{VCardComponent{{"Doe", "Jane"}}}}),
                    card_entry("X-FOO", {card_text("w")})}};
  EXPECT_EQ(stored_card_text_fingerprint(*card), card_text_fingerprint(same));
  EXPECT_EQ(stored_card_text_fingerprint(*card), xxh("Ann") ^ xxh("Doe") ^ xxh("Jane"));
}

TEST(V1CardFingerprint, StoredCardReaderRefusals) {
  std::vector<uint8_t> bad_kind = StoredCardImage::build();
  bad_kind[3 * 19 + 16 + 9] = 53;  // the first entry's property kind, after three values and two parts
  std::vector<uint8_t> bad_value = StoredCardImage::build();
  bad_value[0] = 10;  // the FN value's tag
  store::Archive seven;
  seven.payload = std::vector<uint8_t>(7, 0);
  seven.form = 1;
  store::Archive eight;
  eight.payload = {0, 0, 0, 0, 5, 0, 0, 0};
  eight.form = 1;

  struct Case {
    const char* what;
    store::Archive archive;
    std::string_view event;
  } cases[] = {
      {"an unknown property kind", unchecked(bad_kind), "store.deserialize-error"},
      {"an unknown value tag", unchecked(bad_value), "store.deserialize-error"},
      {"an unchecked payload of 7 bytes", unchecked(std::vector<uint8_t>(7, 0)), "store.deserialize-error"},
      {"a checked payload of 7 bytes", std::move(seven), "store.data-corruption"},
  };
  for (Case& c : cases) {
    auto r = contact::storage::read_archived(std::move(c.archive));
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error().event_type().name(), c.event) << c.what;
  }
  auto r = contact::storage::read_archived(std::move(eight));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->root_offset, 0u);
}

}  // namespace
}  // namespace v1::groupware
