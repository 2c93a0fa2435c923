#include "v1/common/expr/tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include "v1/common/expr/tokenizer/duration.h"
#include "v1/common/expr/testing_render.h"

namespace v1::common::expr::tokenizer {
namespace {

using testing::render_all;

// Every token of `text` rendered, or "error: <text>".
std::string tokens_of(std::string_view text, const AllowedNames& allowed = {}) {
  Tokenizer t(text, allowed);
  std::vector<Token> out;
  for (;;) {
    auto next = t.next();
    if (!next) return "error: " + next.error();
    if (!*next) break;
    out.push_back(std::move(**next));
  }
  return render_all(out);
}

struct Case {
  const char* text;
  const char* tokens;
};

TEST(Tokenizer, TokensOfValidTexts) {
  const Case cases[] = {
      {"", ""},
      {" \r\n ", ""},
      {"rcpt_domain", "var:62"},
      {"retry_num > 0 && last_error == 'tls'", "var:73 bin:11 int:0 bin:4 var:38 bin:7 text:tls"},
      // Unary minus at the start, after "(" and after ","; subtract between names.
      {"-retry_num", "un:1 var:73"},
      {"(-1)", "( un:1 int:1 )"},
      {"sort(1,-2)", "fn:sort/1/2 ( int:1 , un:1 int:2 )"},
      {"size - size", "var:77 bin:1 var:77"},
      // After a unary minus, "!" or "[" the unary position is off.
      {"--1", "un:1 bin:1 int:1"},
      {"!-1", "un:0 bin:1 int:1"},
      {"[-1]", "[ bin:1 int:1 ]"},
      // Operator spellings.
      {"1=2", "int:1 bin:7 int:2"},
      {"1==2", "int:1 bin:7 int:2"},
      {"1=<2", "int:1 bin:10 int:2"},
      {"1=>2", "int:1 bin:12 int:2"},
      {"1<=2 1>=2 1<2 1>2", "int:1 bin:10 int:2 int:1 bin:12 int:2 int:1 bin:9 int:2 int:1 bin:11 int:2"},
      {"1&2 1&&2 1|2 1||2", "int:1 bin:4 int:2 int:1 bin:4 int:2 int:1 bin:5 int:2 int:1 bin:5 int:2"},
      {"1!=2 !1", "int:1 bin:8 int:2 un:0 int:1"},
      {"1+2*3/4^5", "int:1 bin:0 int:2 bin:2 int:3 bin:3 int:4 bin:6 int:5"},
      // A space between a function name and "(" only ends the word.
      {"count (rcpt)", "fn:count/0/1 ( var:61 )"},
      {"true false", "int:1 int:0"},
      {"1.5", "float:1.5"},
      {"30s 250ms 2D 15", "int:30000 int:250 int:172800000 int:15"},
      {"$1 $007 $1x $name", "num:1 num:7 named:1x named:name"},
      {"relaxed unverified", "const:0 const:19"},
      // Texts: escapes and a kept backslash before an escaped quote.
      {R"('a\nb')", "text:a\nb"},
      {R"('it\'s')", "text:it\\'s"},
      {R"("x" 'y')", "text:x text:y"},
      // Everything after "}" is ignored.
      {"1 } \t#%", "int:1"},
      {"matches('^a+$', rcpt)", "regex:^a+$ ( var:61 )"},
      {"matches ( \"b\" , rcpt)", "error: Invalid variable or constant matches"},
      {"system('hostname')", "setting:399 ( )"},
      {"system( 'node_role')", "setting:404 ( )"},
      {"metric('search-index.index-time')", "setting:1 ( )"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, ErrorTexts) {
  const Case cases[] = {
      {"rcpt\trcpt", "Invalid character \t"},
      {"1 # 2", "Invalid character #"},
      {"rcpt\xc3", "Invalid character \xc3\x83"},
      {")", "Unmatched close parenthesis"},
      {"(1", "Unmatched open parenthesis"},
      {"count(1", "Unmatched open parenthesis"},
      {"99999999999999999999", "Invalid integer value 99999999999999999999"},
      {"1.2.3", "Invalid float value 1.2.3"},
      {"1h30m", "Invalid variable or constant 1h30m"},
      {"5x", "Invalid variable or constant 5x"},
      {"$", "Invalid variable or constant $"},
      {"TRUE", "Invalid variable or constant TRUE"},
      {"'abc", "Unterminated string"},
      {"system('host')", "Invalid system variable name host"},
      {"metric('no.such')", "Invalid metric name no.such"},
      {"system(hostname)", "Expected ', found invalid character h"},
      {"matches('a' rcpt)", "Expected ,, found invalid character r"},
      {"matches(", "Unexpected end of expression"},
      {"matches('a'", "Unexpected end of expression"},
      // A classification error comes before the character that ended the word.
      {"nosuch#", "Invalid variable or constant nosuch"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text), std::string("error: ") + c.tokens) << c.text;
}

TEST(Tokenizer, RejectedPatternGivesTheEngineText) {
  std::string out = tokens_of("matches('a(b', rcpt)");
  EXPECT_EQ(out, "error: missing ): a(b");
}

TEST(Tokenizer, AllowedNamesRestrictVariablesAndConstants) {
  AllowedNames only_rcpt_domain;
  only_rcpt_domain.variables.set(62);
  EXPECT_EQ(tokens_of("rcpt", only_rcpt_domain), "error: Variable rcpt not allowed in this context");
  EXPECT_EQ(tokens_of("rcpt_domain", only_rcpt_domain), "var:62");
  EXPECT_EQ(tokens_of("rcpt"), "var:61");

  AllowedNames only_strict;
  only_strict.constants.set(1);
  EXPECT_EQ(tokens_of("relaxed", only_strict), "error: Constant relaxed not allowed in this context");
  EXPECT_EQ(tokens_of("strict", only_strict), "const:1");
}

TEST(Tokenizer, Durations) {
  struct D {
    const char* word;
    std::optional<std::int64_t> millis;
  };
  const D cases[] = {
      {"30s", 30000}, {"250ms", 250}, {"7", 7}, {"2d", 172800000}, {"3H", 10800000}, {"1m", 60000},
      {"1h30m", std::nullopt}, {"5x", std::nullopt}, {"s", std::nullopt}, {"1s2", std::nullopt},
      {"18446744073709551615ms", std::nullopt}, {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", std::nullopt}, {"10000000000000000d", std::nullopt},
  };
  for (const D& c : cases) EXPECT_EQ(parse_duration_millis(c.word), c.millis) << c.word;
}

}  // namespace
}  // namespace v1::common::expr::tokenizer
