#include "v1/common/expr/parser/parser.h"

#include <gtest/gtest.h>

#include "v1/common/expr/testing_render.h"

namespace v1::common::expr::parser {
namespace {

std::string items_of(ExpressionParser& parser, std::string_view text) {
  AllowedNames all;
  tokenizer::Tokenizer tokens(text, all);
  auto parsed = parser.parse(tokens);
  if (!parsed) return "error: " + parsed.error();
  return testing::render_all(parsed->items);
}

struct Case {
  const char* text;
  const char* items;
};

// Variables used below: size 77, rcpt 61, sender 75, location 44.
TEST(ExpressionParser, PostfixItems) {
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"1 + 2 * 3", "int:1 int:2 int:3 bin:2 bin:0"},
      {"size - rcpt - sender", "var:77 var:61 bin:1 var:75 bin:1"},
      {"-size * rcpt", "var:77 un:1 var:61 bin:2"},
      {"!size == rcpt", "var:77 un:0 var:61 bin:7"},
      {"(1 + 2) * 3", "int:1 int:2 bin:0 int:3 bin:2"},
      {"size && rcpt || sender", "var:77 jump:0/2 var:61 bin:4 jump:1/2 var:75 bin:5"},
      {"size || rcpt && sender", "var:77 jump:1/5 var:61 jump:0/2 var:75 bin:4 bin:5"},
      {"[1, 2, 3]", "int:1 int:2 int:3 array:3"},
      {"[]", "array:0"},
      {"[[1], 2]", "int:1 array:1 int:2 array:2"},
      {"size[1]", "var:77 int:1 index"},
      {"'a'[1]", "text:a int:1 array:1"},
      {"$x[1]", "named:x int:1 array:1"},
      {"count(rcpt)", "var:61 call:0/1"},
      {"contains(size + 1, rcpt)", "var:77 int:1 bin:0 var:61 call:28/2"},
      {"count((rcpt))", "var:61 call:0/1"},
      {"count(rcpt rcpt)", "error: Expression function count expected 1 arguments, got 2"},
      {"1 2, 3", "int:1 int:2 int:3"},
      {"matches('^a', rcpt)", "var:61 regex:^a"},
      {"system('hostname')", "setting:399"},
      {"'x' + system('domain')", "text:x setting:400 bin:0"},
      {"is_local_domain(rcpt_domain)", "var:62 call:45/1"},
      {"$1 + $name", "num:1 named:name bin:0"},
  };
  ExpressionParser parser;  // one parser for every text, as a setting uses it
  for (const Case& c : cases) EXPECT_EQ(items_of(parser, c.text), c.items) << c.text;
}

TEST(ExpressionParser, ErrorTexts) {
  const Case cases[] = {
      {"count(rcpt, sender)", "Expression function count expected 1 arguments, got 2"},
      {"substring(rcpt)", "Expression function substring expected 3 arguments, got 1"},
      {"count", "Invalid token on the operator stack"},
      {"[1", "Invalid token on the operator stack"},
      {"]", "Mismatched parentheses"},
      {"(1]", "Mismatched parentheses"},
      {"size[]", "Missing array index"},
      {"size[1, 2]", "Missing array index"},
      // An element that starts with "(" or a unary operator is not counted.
      {"[(1)]", "Expression function array expected 0 arguments, got 1"},
      {"[1, -2]", "Expression function array expected 1 arguments, got 2"},
      {"system('hostname', 1)", "Expression function expected 1 argument"},
      {"matches('a', rcpt, sender)", "Expression function \"matches\" expected 2 arguments"},
      {"matches('a', )", "Expression function \"matches\" expected 2 arguments"},
      {"size\t", "Invalid character \t"},
  };
  ExpressionParser parser;
  for (const Case& c : cases) EXPECT_EQ(items_of(parser, c.text), std::string("error: ") + c.items) << c.text;
  // The parser is reusable after a failure.
  EXPECT_EQ(items_of(parser, "1 + 2"), "int:1 int:2 bin:0");
}

}  // namespace
}  // namespace v1::common::expr::parser
