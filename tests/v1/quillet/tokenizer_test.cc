// The content-line tokenizer under the stop sets the readers use: folds,
// escapes, quotes, blanks, carets, control bytes, the two line modes and the
// offsets of each token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/quillet/parser.h"

namespace v1::quillet {
namespace {

struct Seen {
  std::string text;
  TokenStop stop;
  friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os) { *os << '"' << s.text << "\"/" << static_cast<int>(s.stop); }

std::vector<Seen> all_tokens(std::string_view input, StopSet set) {
  Parser p(input);
  p.stop_set = set;
  std::vector<Seen> out;
  while (auto t = p.token()) out.push_back({std::string(t->text()), t->stop});
  return out;
}

constexpr auto C = TokenStop::Colon;
constexpr auto S = TokenStop::Semicolon;
constexpr auto K = TokenStop::Comma;
constexpr auto E = TokenStop::Equals;
constexpr auto D = TokenStop::Dot;
constexpr auto L = TokenStop::LineEnd;

TEST(V1Tokenizer, Table) {
  struct Case {
    std::string input;
    StopSet set;
    std::vector<Seen> tokens;
  } cases[] = {
      {"DESCRIPTION:Hello\r\n World\r\n", 0x00FC, {{"DESCRIPTION", C}, {"HelloWorld", L}}},
      {"Hello\n  World", 0x00FC, {{"Hello World", L}}},
      {"a\\,b\\;c\\nd\\Ne\\\\f\\rg\\Rh\\:i\\xk", 0x00FC, {{"a,b;c\nd\ne\\f\rg\rh:ix" "k", L}}},
      {"X;P=\"a:b;c\":val", 0x00FE, {{"X", S}, {"P", E}, {"a:b;c", C}, {"val", L}}},
      {"\"a\"b,c", 0x067E, {{"ab", K}, {"c", L}}},
      {"x\"a\\,\"b,c", 0x067E, {{"xa,b", K}, {"c", L}}},
      {" work , home ", 0x0046, {{"work", K}, {"home", L}}},
      {"a  b", 0x0046, {{"a  b", L}}},
      {"a\\,  b ,", 0x0046, {{"a,  b", K}}},
      {"a \r\n  b", 0x0046, {{"a b", L}}},
      {"a^nb^'c^^d^xe^", 0x067E, {{"a\nb\"c^d^xe^", L}}},
      {"a\x01z", 0x007E, {{"a\x01z", L}}},
      {"a\x01z", 0x027E, {{"az", L}}},
      {"item1.TEL;TYPE=x:1", 0x01FE, {{"item1", D}, {"TEL", S}, {"TYPE", E}, {"x", C}, {"1", L}}},
      {"A:b\r\nC:d", 0x00FC, {{"A", C}, {"b", L}, {"C", C}, {"d", L}}},
      {"X:", 0x00FC, {{"X", C}}},
      {"x\rB:", 0x00FC, {{"xB", C}}},
      {"x\\,\rB:", 0x00FC, {{"x,B", C}}},
      {"ab\r", 0x00FC, {{"ab", L}}},
      {"abc=\r\ndef=\r\nghi\r\nX", 0x0804, {{"abc=\ndef=\nghi", L}, {"X", L}}},
      {"abc=\n def", 0x0804, {{"abc=\n def", L}}},
      {"abc=3D\r\nX", 0x0804, {{"abc=3D", L}, {"X", L}}},
      {"a= \r\nb,c", 0x0846, {{"a= \nb", K}, {"c", L}}},
      {"QUJD\r\nREVG\r\n\r\n", 0x1004, {{"QUJDREVG", L}, {"", L}}},
      {"QUJD\r\nX:y\r\n", 0x1004, {{"QUJD", L}, {"X:y", L}}},
      {"a\\\r\nb", 0x0004, {{"a", L}, {"b", L}}},
      {"a\\\nb", 0x0004, {{"a", L}, {"b", L}}},
      {"a\\", 0x0004, {{"a\\", L}}},
      {"\\\r\n y", 0x0004, {{"y", L}}},
      {"\\\xC3\xA9x", 0x0004, {{"\xC3\xA9x", L}}},
      {"\"a,b", 0x067E, {{"a,b", L}}},
      {"a^\r\n nb", 0x067E, {{"a\nb", L}}},
  };
  for (const auto& c : cases) EXPECT_EQ(all_tokens(c.input, c.set), c.tokens) << c.input;
}

TEST(V1Tokenizer, OffsetsOfTokens) {
  // The start of a quoted token is just after the opening quote.
  Parser p("X;P=\"a:b;c\":val");
  p.stop_set = stop_sets::kNames;
  p.token();
  p.token();
  auto t = p.token();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->start, 5u);
  EXPECT_EQ(t->end, 9u);
  EXPECT_FALSE(t->owned);
  EXPECT_EQ(p.last_end, 9u);

  // Blanks before a comma: an empty token at the comma.
  Parser q("   ,");
  q.stop_set = stop_sets::kCommaList;
  t = q.token();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->empty());
  EXPECT_EQ(t->stop, TokenStop::Comma);
  EXPECT_EQ(t->start, 3u);
  EXPECT_EQ(t->end, 3u);
  EXPECT_EQ(q.last_end, Parser::kNoEnd);

  // An empty line: an empty token at its line feed.
  Parser r("\r\nA");
  t = r.token();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->empty());
  EXPECT_EQ(t->stop, TokenStop::LineEnd);
  EXPECT_EQ(t->start, 1u);
  EXPECT_EQ(r.position(), 2u);

  // An escape starts the token at the escaped character.
  Parser s("\\,x");
  t = s.token();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->start, 1u);
  EXPECT_EQ(t->end, 2u);
}

TEST(V1Tokenizer, PlainTokensAreViewsOfTheInput) {
  Parser p("NAME:value\r\n");
  p.stop_set = stop_sets::kNames;
  auto a = p.token();
  auto b = p.token();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->owned);
  EXPECT_FALSE(b->owned);
  EXPECT_EQ(b->text().data(), p.input().data() + 5);
  EXPECT_FALSE(p.token());
}

}  // namespace
}  // namespace v1::quillet
