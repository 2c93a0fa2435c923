#include "mapping/value_conversion.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

using platform::json::Json;

TEST(ValueConversion, StringToUnsigned) {
  const std::pair<std::string, std::optional<uint64_t>> cases[] = {
      {" +42 ", 42},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615ull},
      {"\t7\n", 7},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"4x", std::nullopt},
      {"4 2", std::nullopt},
      {"++1", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(string_to_unsigned(text), number) << '"' << text << '"';
}

TEST(ValueConversion, Conversions) {
  using R = ConversionResult;
  const std::tuple<Conversion, Json, R, Json> cases[] = {
      {Conversion::compatible, "x", R::unchanged, "x"},
      {Conversion::string_to_unsigned, " +42 ", R::converted, 42},
      {Conversion::string_to_unsigned, "4x", R::failed, "4x"},
      {Conversion::string_to_unsigned, 42, R::unchanged, 42},
      {Conversion::string_to_unsigned, nullptr, R::unchanged, nullptr},
      {Conversion::unsigned_to_string, 42, R::converted, "42"},
      {Conversion::unsigned_to_string, "42", R::unchanged, "42"},
      {Conversion::scalar_to_set, "a", R::converted, Json{{"a", true}}},
      {Conversion::set_to_scalar, Json{{"b", true}, {"a", true}}, R::converted, "a"},
      {Conversion::set_to_scalar, Json::object(), R::converted, nullptr},
      {Conversion::string_to_public_optional, nullptr, R::converted, Json{{"@type", "None"}}},
      {Conversion::string_to_public_optional, "k", R::converted, Json{{"@type", "Value"}, {"value", "k"}}},
      {Conversion::string_to_public_optional, 3, R::unchanged, 3},
  };
  for (auto [conversion, value, result, converted] : cases) {
    EXPECT_EQ(apply_conversion(conversion, value), result) << conversion_name(conversion) << converted;
    EXPECT_EQ(value, converted) << conversion_name(conversion);
  }
}

TEST(ValueConversion, ForwardAndBackAgain) {
  for (const auto& [forward, back, value] : {std::tuple{Conversion::string_to_unsigned, Conversion::unsigned_to_string, Json("17")},
                                             std::tuple{Conversion::scalar_to_set, Conversion::set_to_scalar, Json("x")}}) {
    Json copy = value;
    EXPECT_EQ(apply_conversion(forward, copy), ConversionResult::converted);
    EXPECT_EQ(apply_conversion(back, copy), ConversionResult::converted);
    EXPECT_EQ(copy, value);
  }
}

}  // namespace
}  // namespace mapping
