#include "v1/sieve/tokenizer.h"

#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"

namespace v1::sieve {
namespace {

// All tokens of a script up to the end of the input, or the first error.
struct Scan {
  std::vector<LocatedToken> tokens;
  std::optional<CompileError> error;
};

Scan scan(std::string_view script, const Compiler& compiler = Compiler::create()) {
  Tokenizer t(compiler, script);
  Scan out;
  while (true) {
    auto next = t.next_token();
    if (!next) {
      out.error = next.error();
      return out;
    }
    if (!*next) return out;
    out.tokens.push_back(**next);
  }
}

std::vector<std::string> texts_tokenizer(const Scan& s) {
  std::vector<std::string> out;
  for (const auto& t : s.tokens) out.push_back(to_text(t.token));
  return out;
}

using Texts = std::vector<std::string>;

TEST(Tokenizer, TokenSequences) {
  struct Case {
    std::string_view script;
    Texts tokens;
  };
  const Case cases[] = {
      {"keep;", {"keep", ";"}},
      {"KEEP;", {"keep", ";"}},
      {"keep", {}},
      {"text : x;", {"text", ":", "x", ";"}},
      {"text :x;", {"text", ":x", ";"}},
      {":comparator;", {":comparator", ";"}},
      {":nosuchtag;", {":nosuchtag", ";"}},
      {"a:b;", {"a", ":", "b", ";"}},
      {"1K;", {"1024", ";"}},
      {"2m;", {"2097152", ";"}},
      {"3G;", {"3221225472", ";"}},
      {"18446744073709551615;", {"18446744073709551615", ";"}},
      {"18446744073709551616;", {"18446744073709551616", ";"}},
      {"20000000000G;", {"18446744073709551615", ";"}},
      {"12x;", {"12x", ";"}},
      {"# comment", {}},
      {"/**/keep;", {"keep", ";"}},
      {"if/* x\n */true{}", {"if", "true", "{", "}"}},
  };
  for (const auto& c : cases) {
    Scan s = scan(c.script);
    ASSERT_FALSE(s.error) << c.script << ": " << s.error->to_string();
    EXPECT_EQ(texts_tokenizer(s), c.tokens) << c.script;
  }
}

TEST(Tokenizer, KindsAndPositions) {
  Scan s = scan("keep;\n  :comparator 12x 1kk \"s\" [");
  ASSERT_FALSE(s.error);
  const std::vector<LocatedToken> expected = {
      {Token::identifier(Word::Keep), 1, 1},
      {Token::punctuation(TokenKind::Semicolon), 1, 5},
      {Token::tag(Word::Comparator), 2, 3},
      {Token::unrecognized("12x"), 2, 15},
      {Token::unrecognized("1kk"), 2, 19},
      {Token::constant_text("s"), 2, 23},
      {Token::punctuation(TokenKind::LeftBracket), 2, 27},
  };
  EXPECT_EQ(s.tokens, expected);
}

TEST(Tokenizer, StringContents) {
  struct Case {
    std::string_view script;
    Token token;
  };
  const Case cases[] = {
      {R"("a\"b\\c\nd\te\rf\qg")", Token::constant_text("a\"b\\c\nd\te\rf" "qg")},
      {R"("\\\\")", Token::constant_text("\\\\")},
      {"\"42\"", Token::constant_number(Number{std::int64_t{42}})},
      {"\"-7\"", Token::constant_number(Number{std::int64_t{-7}})},
      {"\"3.25\"", Token::constant_number(Number{3.25})},
      {"\"007\"", Token::constant_text("007")},
      {"\"+5\"", Token::constant_text("+5")},
      {"\"-0\"", Token::constant_text("-0")},
      {"\"1.50\"", Token::constant_text("1.50")},
      {"\"2.0\"", Token::constant_text("2.0")},
      {"\".5\"", Token::constant_text(".5")},
      {"\"1-2\"", Token::constant_text("1-2")},
      {"\"-\"", Token::constant_text("-")},
      {"\"a${x}\"", Token::variable_string("a${x}")},
      {"\"%{x}\"", Token::variable_string("%{x}")},
      {"\"$ {x}\"", Token::constant_text("$ {x}")},
      {"\"\xff\"", Token::constant_text("\xEF\xBF\xBD")},
      {"text:\r\nline\r\n.\r\n", Token::constant_text("line\r\n")},
      {"Text: ignored\n..x\n.\n", Token::constant_text(".x\n")},
      {"text:\n.\n", Token::constant_text("")},
      {"text:\na\\n.b\n.\n", Token::constant_text("a\\n.b\n")},
  };
  for (const auto& c : cases) {
    Scan s = scan(c.script);
    ASSERT_FALSE(s.error) << c.script;
    ASSERT_EQ(s.tokens.size(), 1u) << c.script;
    EXPECT_EQ(s.tokens[0].token, c.token) << c.script;
    // At the opening quote, or at the ':' of "text:".
    EXPECT_EQ(s.tokens[0].line_pos, c.script[0] == '"' ? 1u : 5u) << c.script;
  }
}

TEST(Tokenizer, Errors) {
  struct Case {
    std::string_view script;
    CompileError error;
  };
  const Case cases[] = {
      {"-1", CompileError::at(1, 1, ErrorType::with_number(ErrorKind::InvalidCharacter, '-'))},
      {"a/b;", CompileError::at(1, 3, ErrorType::with_number(ErrorKind::InvalidCharacter, 'b'))},
      {"keep /", CompileError::at(1, 6, ErrorType::with_number(ErrorKind::InvalidCharacter, '/'))},
      {"\xc3", CompileError::at(1, 1, ErrorType::with_number(ErrorKind::InvalidCharacter, 0xc3))},
      {"/* a\n b", CompileError::at(1, 2, ErrorType::of(ErrorKind::UnterminatedComment))},
      {"/*/", CompileError::at(1, 2, ErrorType::of(ErrorKind::UnterminatedComment))},
      {"\"abc", CompileError::at(1, 1, ErrorType::of(ErrorKind::UnterminatedString))},
      {"\"abc\\\"", CompileError::at(1, 1, ErrorType::of(ErrorKind::UnterminatedString))},
      {"x\n text:", CompileError::at(2, 6, ErrorType::of(ErrorKind::UnterminatedMultiline))},
      {"text:\nabc\n", CompileError::at(1, 5, ErrorType::of(ErrorKind::UnterminatedMultiline))},
  };
  for (const auto& c : cases) {
    Scan s = scan(c.script);
    ASSERT_TRUE(s.error) << c.script;
    EXPECT_EQ(*s.error, c.error) << c.script << ": " << s.error->to_string();
  }
}

TEST(Tokenizer, StringLengthLimit) {
  std::string ok = "x \"" + std::string(4095, 'a') + "\"";
  Scan s = scan(ok);
  ASSERT_FALSE(s.error);
  EXPECT_EQ(s.tokens.back().token.text.size(), 4095u);
  Scan too_long = scan("x \"" + std::string(4096, 'a') + "\"");
  ASSERT_TRUE(too_long.error);
  EXPECT_EQ(*too_long.error, CompileError::at(1, 3, ErrorType::of(ErrorKind::StringTooLong)));
}

TEST(Tokenizer, UngetIsLastInFirstOut) {
  Compiler c = Compiler::create();
  Tokenizer t(c, "stop;");
  LocatedToken a{Token::identifier(Word::Keep), 1, 1};
  LocatedToken b{Token::identifier(Word::Discard), 1, 1};
  t.unget(a);
  t.unget(b);
  EXPECT_EQ(**t.next_token(), b);
  EXPECT_EQ(**t.next_token(), a);
  EXPECT_EQ((*t.next_token())->token, Token::identifier(Word::Stop));
}

TEST(Keyword, LookupAndText) {
  EXPECT_EQ(word_from_text("if"), Word::If);
  EXPECT_EQ(word_from_text("notify_method_capability"), Word::NotifyMethodCapability);
  EXPECT_EQ(word_from_text("specialuse_exists"), Word::SpecialuseExists);
  EXPECT_EQ(static_cast<int>(*word_from_text("specialuse")), 103);
  EXPECT_EQ(static_cast<int>(*word_from_text("mailboxidexists")), 67);
  EXPECT_EQ(static_cast<int>(*word_from_text("continue")), 127);
  for (std::string_view missing : {"i", "Keep", "abcdefghijklmnop", "notify_method_capabilityx", ""})
    EXPECT_FALSE(word_from_text(missing)) << missing;
  EXPECT_EQ(to_text(static_cast<Word>(0)), "addflag");
  EXPECT_EQ(to_text(static_cast<Word>(127)), "continue");
  for (std::size_t i = 0; i < kWordCount; ++i)
    EXPECT_EQ(word_from_text(to_text(static_cast<Word>(i))), static_cast<Word>(i));
}

}  // namespace
}  // namespace v1::sieve
