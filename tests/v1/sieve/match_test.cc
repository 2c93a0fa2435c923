#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

using K = PatternTokenKind;

std::vector<Value> texts(std::initializer_list<std::string> keys) {
  std::vector<Value> out;
  for (const auto& k : keys) out.push_back(Value{ConstantText{k}});
  return out;
}

WildcardPattern pattern_of(std::string_view key, ComparatorKind comparator = ComparatorKind::AsciiCaseMap) {
  Compiler c = Compiler::create();
  CompilerState s(c, "");
  auto out = s.compile_key_list(MatchKind::Matches, comparator, texts({std::string(key)}));
  return std::get<WildcardPattern>(out->at(0).v);
}

TEST(KeyList, WildcardShortcuts) {
  struct Case {
    std::string_view key;
    std::optional<ShortcutKind> shortcut;
    std::string_view text;
  };
  const Case cases[] = {
      {"*", ShortcutKind::Suffix, ""},         {"**", ShortcutKind::Suffix, ""},
      {"abc*", ShortcutKind::Prefix, "abc"},   {"*abc", ShortcutKind::Suffix, "abc"},
      {"*abc*", ShortcutKind::Contains, "abc"}, {"abc", ShortcutKind::Exact, "abc"},
      {"", ShortcutKind::Exact, ""},           {"a*c", std::nullopt, ""},
      {"a?c", std::nullopt, ""},               {"?", std::nullopt, ""},
      {"a\\*c", ShortcutKind::Exact, "a*c"},   {"a\\\\", ShortcutKind::Exact, "a\\"},
      {"ab\\", ShortcutKind::Exact, "ab"},     {"ABC*", ShortcutKind::Prefix, "abc"},
  };
  for (const auto& c : cases) {
    WildcardPattern p = pattern_of(c.key);
    EXPECT_EQ(p.shortcut, c.shortcut) << c.key;
    EXPECT_EQ(p.shortcut_text, c.text) << c.key;
    EXPECT_EQ(p.source, c.key);
  }
  EXPECT_EQ(pattern_of("**").tokens, (std::vector<PatternToken>{{K::StarRun, 2}}));
  EXPECT_EQ(pattern_of("a\\*c").tokens,
            (std::vector<PatternToken>{{K::Literal, 'a'}, {K::Literal, '*'}, {K::Literal, 'c'}}));
  EXPECT_EQ(pattern_of("*abc*").tokens, (std::vector<PatternToken>{
                                            {K::StarRun, 1}, {K::Literal, 'a'}, {K::Literal, 'b'}, {K::Literal, 'c'},
                                            {K::StarRun, 1}}));
}

TEST(KeyList, CaseFolding) {
  WildcardPattern dotted = pattern_of("\xC4\xB0");  // U+0130
  EXPECT_EQ(dotted.tokens, (std::vector<PatternToken>{{K::Literal, 'i'}, {K::Literal, 0x307}}));
  EXPECT_FALSE(dotted.ascii_only);
  EXPECT_TRUE(dotted.case_insensitive);
  EXPECT_EQ(pattern_of("\xC7\x85").tokens, (std::vector<PatternToken>{{K::Literal, 0x1C5}}));  // titlecase stays
  EXPECT_EQ(pattern_of("\xE2\x92\xB6").tokens, (std::vector<PatternToken>{{K::Literal, 0x24D0}}));
  WildcardPattern octet = pattern_of("ABC", ComparatorKind::Octet);
  EXPECT_EQ(octet.shortcut_text, "ABC");
  EXPECT_FALSE(octet.case_insensitive);
  EXPECT_TRUE(octet.ascii_only);
}

TEST(KeyList, NonConstantKeysPassThrough) {
  Compiler c = Compiler::create();
  CompilerState s(c, "");
  std::vector<Value> keys;
  keys.push_back(Value{Variable{LocalVariable{3}}});
  keys.push_back(Value{ConstantNumber{Number{std::int64_t{12}}}});
  auto out = s.compile_key_list(MatchKind::Matches, ComparatorKind::AsciiCaseMap, std::move(keys));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->at(0), Value{Variable{LocalVariable{3}}});
  EXPECT_EQ(out->at(1), Value{Number{std::int64_t{12}}});
  auto plain = s.compile_key_list(MatchKind::Is, ComparatorKind::AsciiCaseMap, texts({"a", "b", "a"}));
  EXPECT_EQ(*plain, (std::vector<Value>{Value{TextRef{0}}, Value{TextRef{1}}, Value{TextRef{0}}}));
}

TEST(KeyList, RegexKeysAreChecked) {
  Compiler c = Compiler::create();
  CompilerState ok(c, "");
  auto good = ok.compile_key_list(MatchKind::Regex, ComparatorKind::AsciiCaseMap, texts({"^a(b|c)+$", "(?<=x)y"}));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->at(0), Value{RegexText{"^a(b|c)+$"}});

  CompilerState bad(c, "\n  ;");
  auto failed = bad.compile_key_list(MatchKind::Regex, ComparatorKind::AsciiCaseMap, texts({"x", "a("}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().line_num, 2u);
  EXPECT_EQ(failed.error().line_pos, 3u);
  EXPECT_EQ(failed.error().error_type.kind, ErrorKind::InvalidRegex);
  EXPECT_TRUE(failed.error().error_type.text.starts_with("a(: ")) << failed.error().error_type.text;
  EXPECT_GT(failed.error().error_type.text.size(), 4u);

  CompilerState at_end(c, "  ");
  auto eof = at_end.compile_key_list(MatchKind::Regex, ComparatorKind::AsciiCaseMap, texts({"a("}));
  ASSERT_FALSE(eof);
  EXPECT_EQ(eof.error().error_type, ErrorType::of(ErrorKind::UnexpectedEOF));
}

TEST(MatchTypeParse, RelationalOperatorsAndPositions) {
  Compiler c = Compiler::create();
  struct Case {
    std::string_view script;
    Word word;
    std::optional<MatchType> expected;
    std::string_view error;
  };
  const Case cases[] = {
      {"\"ge\"", Word::Value, MatchType{MatchKind::Value, 0, RelationalMatch::Ge}, ""},
      {"\"eq\"", Word::Count, MatchType{MatchKind::Count, 0, RelationalMatch::Eq}, ""},
      {"\"GE\"", Word::Value, std::nullopt, "Expected token \"relational match\" but found \"GE\" at line 1, column 1."},
      {"\"gte\"", Word::Value, std::nullopt, "Expected token \"relational match\" but found \"gte\" at line 1, column 1."},
      {" 12;", Word::Value, std::nullopt, "Expected token \"relational match\" but found \"12\" at line 1, column 2."},
      {":is;", Word::Value, std::nullopt, "Expected token \"relational match\" but found \":is\" at line 1, column 1."},
      {"", Word::Value, std::nullopt, "Unexpected end of file at line 1, column 0."},
  };
  for (const auto& k : cases) {
    CompilerState s(c, k.script);
    auto got = s.parse_match_type(k.word);
    if (k.expected) {
      ASSERT_TRUE(got) << k.script;
      EXPECT_EQ(*got, *k.expected);
    } else {
      ASSERT_FALSE(got) << k.script;
      EXPECT_EQ(got.error().to_string(), k.error);
    }
    EXPECT_TRUE(s.block.match_test_positions.empty());
  }
  CompilerState s(c, "");
  s.instructions.emplace_back(Stop{});
  EXPECT_EQ(s.parse_match_type(Word::Matches)->kind, MatchKind::Matches);
  EXPECT_EQ(s.parse_match_type(Word::Is)->kind, MatchKind::Is);
  EXPECT_EQ(s.parse_match_type(Word::Regex)->kind, MatchKind::Regex);
  EXPECT_EQ(s.block.match_test_positions, (std::vector<std::uint32_t>{1, 1}));
}

}  // namespace
}  // namespace v1::sieve
