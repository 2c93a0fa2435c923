#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "migrate/orchestrator/settings_copy/json_form.h"
#include "platform/json/json.h"

namespace migrate::orchestrator::settings_copy {
namespace {

using platform::json::Json;

Json parsed(std::string_view text) {
  auto v = platform::json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : Json();
}

std::string canonical(const Json& value) {
  std::string out;
  write_canonical_json(out, value);
  return out;
}

TEST(CanonicalJson, Texts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"b":1,"a":[true,null,"x\ny"]})", R"({"a":[true,null,"x\ny"],"b":1})"},
      {R"( { "ab" : false , "a" : {} , "b" : [ ] } )", R"({"a":{},"ab":false,"b":[]})"},
      {R"(["\u001f","/","\/","é\u00e9","\b\f\r\t\"\\"])", "[\"\\u001f\",\"/\",\"/\",\"\xC3\xA9\xC3\xA9\",\"\\b\\f\\r\\t\\\"\\\\\"]"},
      {"[\"\\u0000\\u007f\"]", "[\"\\u0000\x7f\"]"},
      {"[-9223372036854775808,18446744073709551615,0,-1]", "[-9223372036854775808,18446744073709551615,0,-1]"},
      {"[1.0,1,-0.0,2.50,1E2,1e-7]", "[1.0,1,-0.0,2.5,100.0,1e-7]"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(canonical(parsed(in)), out) << in;
}

TEST(CanonicalJson, FloatsInTheRyuLayout) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {-2.5, "-2.5"},
      {100.0, "100.0"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e-7, "1.5e-7"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1e-6, "1e-6"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {12345678901234567890.0, "1.2345678901234567e19"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    write_canonical_float(out, value);
    EXPECT_EQ(out, text) << text;
  }
}

TEST(JsonFingerprint, IsTheHashOfTheCanonicalText) {
  std::string buffer = "left over";
  const auto a = json_fingerprint(parsed(R"({"b":1,"a":2})"), buffer);
  EXPECT_EQ(buffer, R"({"a":2,"b":1})");
  EXPECT_EQ(a, state::content_hash(std::string_view(R"({"a":2,"b":1})")));
  Json built = Json::object();
  built["b"] = 1;
  built["a"] = 2;
  const auto capacity = buffer.capacity();
  EXPECT_EQ(json_fingerprint(built, buffer), a);
  EXPECT_EQ(buffer.capacity(), capacity);
  EXPECT_NE(json_fingerprint(parsed(R"({"b":1.0,"a":2})"), buffer), a);
}

TEST(JsonFieldDifferences, Cases) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {R"({"a":1,"b":2})", R"({"a":1,"b":3,"c":4})", "b, c"},
      {R"({"a":1})", R"({"a":1})", "no field"},
      {R"("text")", R"({"a":1})", "no field"},
      {R"({"a":1})", R"([1])", "no field"},
      {R"({"a":1})", R"({"a":1.0})", "a"},
      {R"({"z":1,"a":{"x":[1,2]}})", R"({"a":{"x":[1,2]},"b":null})", "z, b"},
      {R"({"a":{"x":[1,2]}})", R"({"a":{"x":[2,1]}})", "a"},
      {R"({"a":-1,"b":1})", R"({"a":-1,"b":1})", "no field"},
      {"{}", "{}", "no field"},
  };
  for (const auto& [a, b, names] : cases) EXPECT_EQ(json_field_differences(parsed(a), parsed(b)), names) << a << b;
  Json nan = Json::object();
  nan["f"] = std::nan("");
  EXPECT_EQ(json_field_differences(nan, nan), "f");
}

}  // namespace
}  // namespace migrate::orchestrator::settings_copy
