#include "platform/json/json.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::json {
namespace {

TEST(JsonParse, ObjectKeysComeOutInByteOrder) {
  auto v = parse(R"({"b":1,"a":2,"B":3,"@type":"x","aa":4})");
  ASSERT_TRUE(v.has_value()) << v.error().text();
  std::string keys;
  for (auto it = v->begin(); it != v->end(); ++it) keys += it.key() + ",";
  EXPECT_EQ(keys, "@type,B,a,aa,b,");
  auto text = serialize(*v);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({"@type":"x","B":3,"a":2,"aa":4,"b":1})");
}

TEST(JsonParse, NumbersKeepTheirKind) {
  auto v = parse(R"([5, -5, 5.0, 18446744073709551615, 1e2])");
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE((*v)[0].is_number_unsigned());
  EXPECT_TRUE((*v)[1].is_number_integer());
  EXPECT_TRUE((*v)[2].is_number_float());
  EXPECT_EQ((*v)[3].get<uint64_t>(), UINT64_MAX);
  EXPECT_TRUE((*v)[4].is_number_float());
  EXPECT_EQ(*serialize(*v), "[5,-5,5.0,18446744073709551615,100.0]");
}

struct BadCase {
  const char* name;
  std::string text;
  std::size_t line;
  std::size_t column;
};

TEST(JsonParse, ErrorsCarryPosition) {
  const BadCase cases[] = {
      {"empty", "", 1, 1},
      {"unclosed object", "{\"a\":1", 1, 6},
      {"trailing comma on line 2", "[1,\n2,]", 2, 3},
      {"second value", "{} {}", 1, 4},
      {"comment", "// x\n1", 1, 1},
      {"byte order mark", "\xEF\xBB\xBF{}", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = parse(c.text);
    ASSERT_FALSE(v.has_value());
    EXPECT_FALSE(v.error().message.empty());
    EXPECT_EQ(v.error().message.find("json.exception"), std::string::npos);
    EXPECT_EQ(v.error().line, c.line);
    EXPECT_EQ(v.error().column, c.column);
    EXPECT_EQ(v.error().text(), v.error().message + " at line " + std::to_string(c.line) + " column " +
                                    std::to_string(c.column));
  }
}

TEST(JsonParse, NumberOverflowIsAnErrorValue) {
  auto v = parse("[1e400]");
  ASSERT_FALSE(v.has_value());
  EXPECT_NE(v.error().message.find("1e400"), std::string::npos) << v.error().message;
}

TEST(JsonParse, NestingLimit) {
  const std::string ok = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
  EXPECT_TRUE(parse(ok).has_value());
  const std::string deep = "[" + ok + "]";
  auto v = parse(deep);
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().message, "recursion limit exceeded");
  EXPECT_EQ(v.error().column, kMaxDepth + 1);
  // Brackets inside strings are not nesting.
  EXPECT_TRUE(parse("[\"" + std::string(1000, '[') + "\\\"{\"]").has_value());
  EXPECT_FALSE(parse("[[1]]", 1).has_value());
  EXPECT_TRUE(parse("[1]", 1).has_value());
}

TEST(JsonSerialize, InvalidUtf8IsAnError) {
  Json v = std::string("\xFF\xFE");
  auto text = serialize(v);
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().find("UTF-8"), std::string::npos) << text.error();
}

TEST(JsonSerialize, Pretty) {
  auto v = parse(R"({"b":[1,2],"a":{}})");
  EXPECT_EQ(*serialize_pretty(*v), "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2\n  ]\n}");
}

TEST(JsonStrictEqual, NumberKindMatters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"5", "5", true},
      {"5", "5.0", false},
      {"5.0", "5.0", true},
      {"5.0", "5.00", true},
      {"-5", "-5", true},
      {"[1,{\"a\":2}]", "[1,{\"a\":2.0}]", false},
      {"[1,{\"a\":2}]", "[1,{\"a\":2}]", true},
      {"{\"a\":1,\"b\":2}", "{\"b\":2,\"a\":1}", true},
      {"{\"a\":1}", "{\"a\":1,\"b\":2}", false},
      {"{\"a\":1}", "{\"b\":1}", false},
      {"\"5\"", "5", false},
      {"null", "false", false},
      {"[]", "{}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(strict_equal(*parse(c.a), *parse(c.b)), c.equal);
    EXPECT_EQ(strict_equal(*parse(c.b), *parse(c.a)), c.equal);
  }
  // The library's own equality does not tell them apart.
  EXPECT_TRUE(*parse("5") == *parse("5.0"));
}

TEST(JsonStrictEqual, SignedAndUnsignedIntegersCompareByValue) {
  EXPECT_TRUE(strict_equal(Json(int64_t{7}), Json(uint64_t{7})));
  EXPECT_FALSE(strict_equal(Json(int64_t{-1}), Json(UINT64_MAX)));
  EXPECT_TRUE(strict_equal(Json(int64_t{-1}), Json(int64_t{-1})));
}

TEST(JsonFind, Members) {
  auto v = parse(R"({"a":{"b":true}})");
  ASSERT_NE(find(*v, "a"), nullptr);
  EXPECT_EQ(*find(*find(*v, "a"), "b"), Json(true));
  EXPECT_EQ(find(*v, "b"), nullptr);
  EXPECT_EQ(find(Json::array(), "a"), nullptr);
}

}  // namespace
}  // namespace platform::json

namespace platform::json {
namespace {

TEST(JsonDuplicates, RecordsRepeatedKeysPerObject) {
  DuplicateKeys dups;
  auto v = parse(R"({"a":1,"b":{"x":1,"x":2,"y":3,"y":4,"x":5},"a":2,"c":[{"k":1,"k":2}],"d":{"x":1}})", dups);
  ASSERT_TRUE(v.has_value()) << v.error().text();
  // The value keeps the last of each repeated key.
  EXPECT_EQ((*v)["a"], 2);
  EXPECT_EQ((*v)["b"]["x"], 5);
  ASSERT_EQ(dups.of(*v).size(), 1u);
  EXPECT_EQ(dups.of(*v)[0], "a");
  ASSERT_EQ(dups.of((*v)["b"]).size(), 2u);
  EXPECT_EQ(dups.of((*v)["b"])[0], "x");
  EXPECT_EQ(dups.of((*v)["b"])[1], "y");
  EXPECT_TRUE(dups.contains((*v)["c"][0], "k"));
  EXPECT_FALSE(dups.contains((*v)["d"], "x"));
  EXPECT_TRUE(dups.of((*v)["c"]).empty());  // arrays hold no keys
}

TEST(JsonDuplicates, TheRecordFollowsAMovedValue) {
  DuplicateKeys dups;
  auto v = parse(R"({"a":1,"a":2})", dups);
  ASSERT_TRUE(v.has_value());
  Json moved = std::move(*v);
  EXPECT_TRUE(dups.contains(moved, "a"));
}

TEST(JsonDuplicates, CleanTextAndErrors) {
  DuplicateKeys dups;
  ASSERT_TRUE(parse(R"({"a":1,"b":{"a":1}})", dups).has_value());
  EXPECT_TRUE(dups.empty());
  auto bad = parse(R"({"a":1,"a":)", dups);
  ASSERT_FALSE(bad.has_value());
  auto deep = parse(std::string(200, '[') + std::string(200, ']'), dups);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace platform::json
