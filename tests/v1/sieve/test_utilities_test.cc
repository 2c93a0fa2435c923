// The test parser's utilities: time zones, skipping unknown arguments,
// header-name lists, and the renumbering of placeholder locals in tests.
#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/same_test.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Inside a test body `Test` and `TestBody` name GoogleTest's own.
using RenumberedTest = v1::sieve::Test;
using RenumberedBody = v1::sieve::TestBody;

class TestUtilities : public ::testing::Test {
 protected:
  CompilerState& on(std::string_view script) {
    state.emplace(compiler, script);
    return *state;
  }
  Compiler compiler = Compiler::create();
  std::optional<CompilerState> state;
};

TEST_F(TestUtilities, TimeZonesAreHoursAndMinutes) {
  struct Case {
    std::string_view script;
    std::int64_t seconds;
    std::string_view error;
  };
  const Case cases[] = {
      {"\"+0530\"", 19800, ""},
      {"\"-0800\"", -28800, ""},
      {"\"0000\"", 0, ""},
      {"\"+1400\"", 50400, ""},
      {"\"-1200\"", -43200, ""},
      {"\"+0099\"", 5940, ""},  // minutes are not limited to 59
      {"\"0530\"", 19800, ""},
      {"\"530\"", 19800, ""},    // a string the tokenizer reads as a number
      {"\"1.75\"", 60, ""},      // a float is truncated
      {"\"+1401\"", 0, "Expected token \"invalid timezone\" but found \"+1401\" at line 1, column 1."},
      {"\"-1201\"", 0, "Expected token \"invalid timezone\" but found \"-1201\" at line 1, column 1."},
      {"\"+\"", 0, "Expected token \"invalid timezone\" but found \"+\" at line 1, column 1."},
      {"\"\"", 0, "Expected token \"invalid timezone\" but found \"\" at line 1, column 1."},
      {"\"+05:30\"", 0, "Expected token \"invalid timezone\" but found \"+05:30\" at line 1, column 1."},
      {"\"99999999999999999999\"", 0,
       "Expected token \"invalid timezone\" but found \"99999999999999999999\" at line 1, column 1."},
      {"\"${z}\"", 0, "Expected token \"string containing time zone\" but found \"${z}\" at line 1, column 1."},
      {"530 ", 0, "Expected token \"string containing time zone\" but found \"530\" at line 1, column 1."},
      {"", 0, "Unexpected end of file at line 1, column 0."},
  };
  for (const auto& c : cases) {
    auto got = parse_time_zone(on(c.script));
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.script << ": " << got.error().to_string();
      EXPECT_EQ(*got, c.seconds) << c.script;
    } else {
      ASSERT_FALSE(got) << c.script;
      EXPECT_EQ(got.error().to_string(), c.error) << c.script;
    }
  }
}

TEST_F(TestUtilities, SkippingStopsBeforeTheTokenThatEndsTheArguments) {
  struct Case {
    std::string_view script;
    std::string_view next;  // "" at the end of the input
  };
  const Case cases[] = {
      {"(\"a\", \"b\"), true", ","},
      {"(\"a\" [\"b\" { stop; }", "{"},
      {"\"a\" :is 5 ; ) x", ")"},
      {"(()) \"a\"", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(skip_test_arguments(on(c.script))) << c.script;
    auto next = state->tokenizer.next_token();
    ASSERT_TRUE(next) << c.script;
    EXPECT_EQ(*next ? to_text((*next)->token) : "", c.next) << c.script;
  }
  EXPECT_EQ(skip_test_arguments(on("\"a\" \"unterminated")).error().error_type.kind, ErrorKind::UnterminatedString);
}

TEST_F(TestUtilities, HeaderNameListsKeepInvalidTextsByIndex) {
  HeaderNames empty = parse_header_names(on(""), {});
  EXPECT_TRUE(empty.values.empty());
  EXPECT_TRUE(empty.all_valid);

  std::vector<Value> names = {Value{ConstantText{"from"}}, Value{ConstantText{"no name"}},
                              Value{ConstantNumber{Number{std::int64_t{5}}}}};
  HeaderNames checked = parse_header_names(on(""), std::move(names));
  EXPECT_FALSE(checked.all_valid);
  std::vector<Value> expected = {Value{HeaderName::parse("From")}, Value{TextRef{state->strings.intern("no name")}},
                                 Value{Number{std::int64_t{5}}}};
  EXPECT_EQ(checked.values, expected);
}

TEST(TestRenumbering, PlaceholderLocalsInTestsFollowTheOrdinaryOnes) {
  using test_support::same_test;
  auto local = [](std::uint16_t i) { return Value{Variable{LocalVariable{i}}}; };
  // With 3 ordinary locals, placeholders 0xFFFF and 0xFFFE become 3 and 4.
  RenumberedTest hasflag = TestHasFlag{{}, {}, {LocalVariable{0xFFFF}, LocalVariable{2}}, {local(0xFFFE)}};
  renumber_locals(hasflag, 3);
  EXPECT_TRUE(same_test(hasflag, TestHasFlag{{}, {}, {LocalVariable{3}, LocalVariable{2}}, {local(4)}}));

  RenumberedTest duplicate = TestDuplicate{{}, DupMatch::UniqueId, Value{ValueList{local(0xFFFF)}}, local(0xFFFE)};
  renumber_locals(duplicate, 3);
  EXPECT_TRUE(same_test(duplicate, TestDuplicate{{}, DupMatch::UniqueId, Value{ValueList{local(3)}}, local(4)}));

  // The body test's content types are renumbered with its keys.
  RenumberedTest body = RenumberedBody{{local(0xFFFF)}, BodyTransform::Content, {local(0xFFFE)}};
  renumber_locals(body, 3);
  EXPECT_TRUE(same_test(body, RenumberedBody{{local(3)}, BodyTransform::Content, {local(4)}}));

  RenumberedTest metadata = TestMetadata{local(0xFFFF), local(0xFFFE), {}, {}, {local(1)}};
  renumber_locals(metadata, 3);
  EXPECT_TRUE(same_test(metadata, TestMetadata{local(3), local(4), {}, {}, {local(1)}}));
}

}  // namespace
}  // namespace v1::sieve
