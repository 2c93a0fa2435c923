// The tokenizer: stops, folds, escapes, quoting, soft breaks, continuation
// lines and the slice-or-buffer rule.
#include <gtest/gtest.h>

#include "v016/quillet/parser.h"

namespace v016::quillet {
namespace {

struct Seen {
  std::string text;
  TokenStop stop;
  bool owned;
};

std::vector<Seen> all_tokens(Parser& p) {
  std::vector<Seen> out;
  while (auto t = p.token()) out.push_back({t->text(), t->stop, t->owned});
  return out;
}

void entry_switches(Parser& p) { p.set_switches(true, true, true, true, false, false, false, true, true, false); }

TEST(TokenizerTest, EscapesUnderTheEntrySwitches) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {{"a\\,b", "a,b"}, {"x\\ny", "x\ny"}, {"\\t", "t"}, {"a\\\\b", "a\\b"}, {"a\\Rb", "a\rb"}};
  for (const auto& c : cases) {
    Parser p(c.input);
    entry_switches(p);
    const auto tokens = all_tokens(p);
    ASSERT_EQ(tokens.size(), 1u) << c.input;
    EXPECT_EQ(tokens[0].text, c.text);
    EXPECT_TRUE(tokens[0].owned);
    EXPECT_EQ(tokens[0].stop, TokenStop::LineEnd);
  }
}

TEST(TokenizerTest, UnfoldsAContinuationLine) {
  Parser p("Lunch\r\n  with friends");
  p.set_switches(true, false, false, false, false, false, false, false, true, false);
  const auto tokens = all_tokens(p);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text, "Lunch with friends");
}

TEST(TokenizerTest, SliceTokensKeepOffsetsAndTrimEdges) {
  Parser p("  NAME ; a b :v\r\n");
  entry_switches(p);
  auto t = p.token();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->bytes(), "NAME");
  EXPECT_FALSE(t->owned);
  EXPECT_EQ(t->start, 2u);
  EXPECT_EQ(t->end, 5u);
  EXPECT_EQ(t->stop, TokenStop::Semicolon);
  t = p.token();
  EXPECT_EQ(t->bytes(), "a b");
  EXPECT_EQ(t->stop, TokenStop::Colon);
  t = p.token();
  EXPECT_EQ(t->bytes(), "v");
  EXPECT_EQ(t->stop, TokenStop::LineEnd);
  EXPECT_FALSE(p.token());
}

TEST(TokenizerTest, EmptyTokensSitAtTheirStopAndKeepTheLastEnd) {
  Parser p("ab;;");
  entry_switches(p);
  auto t = p.token();
  EXPECT_EQ(*p.last_token_end, 1u);
  t = p.token();
  EXPECT_TRUE(t->empty());
  EXPECT_EQ(t->start, 3u);
  EXPECT_EQ(t->end, 3u);
  EXPECT_EQ(*p.last_token_end, 1u);
  EXPECT_FALSE(p.token());
}

TEST(TokenizerTest, QuotedPrintableSoftBreaks) {
  {
    Parser p("=41=\r\n=42\r\nX");
    p.set_switches(false, false, false, false, false, true, false, false, false, false);
    auto t = p.token();
    EXPECT_EQ(t->bytes(), "=41=\r\n=42");
    EXPECT_FALSE(t->owned);
    EXPECT_EQ(p.token()->bytes(), "X");
  }
  {
    Parser p("=41=\r\n=42");
    p.all_switches_off();
    EXPECT_EQ(p.token()->bytes(), "=41=");
  }
}

TEST(TokenizerTest, Base64ContinuationLines) {
  Parser p("QUJD\r\nREVG\r\nEND:VCARD\r\n");
  p.all_switches_off();
  p.base64_continuation = true;
  auto t = p.token();
  EXPECT_EQ(t->text(), "QUJDREVG");
  EXPECT_EQ(t->stop, TokenStop::LineEnd);
  EXPECT_EQ(p.token()->text(), "END:VCARD");
}

TEST(TokenizerTest, QuotesAndControlBytes) {
  {
    Parser p("\"a;b\";c");
    entry_switches(p);
    auto t = p.token();
    EXPECT_EQ(t->bytes(), "a;b");
    EXPECT_EQ(t->stop, TokenStop::Semicolon);
  }
  {
    Parser p("a\x01" "b");
    p.all_switches_off();
    p.drop_control = true;
    auto t = p.token();
    EXPECT_EQ(t->text(), "ab");
    EXPECT_TRUE(t->owned);
  }
  {
    Parser p("x\\\ny");
    p.all_switches_off();
    EXPECT_EQ(p.token()->bytes(), "x\\");
    EXPECT_EQ(p.token()->bytes(), "y");
  }
}

TEST(TokenizerTest, EndOfInputAndInvalidUtf8) {
  Parser p("abc");
  entry_switches(p);
  auto t = p.token();
  EXPECT_EQ(t->stop, TokenStop::LineEnd);
  EXPECT_FALSE(p.token());
  EXPECT_FALSE(p.token());
  Parser q("a\xFF");
  EXPECT_EQ(q.token()->text(), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace v016::quillet
