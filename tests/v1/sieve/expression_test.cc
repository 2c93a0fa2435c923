#include "v1/sieve/expression.h"

#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

using B = BinaryOperator;
using U = UnaryOperator;
using Items = std::vector<ExpressionItem>;

ExpressionItem i64(std::int64_t v) { return v; }

class Expression : public ::testing::Test {
 protected:
  Expression() {
    FunctionRegistry registry;
    for (int i = 0; i < 5; ++i) registry.register_function("g" + std::to_string(i), 0, nullptr);
    registry.register_function("f", 2, nullptr);
    compiler = Compiler::create().with_function_map(registry);
  }

  // Parses the script's first token as an expression, with `a` and `x`
  // declared as locals 0 and 1.
  std::expected<Items, CompileError> parse(std::string_view script) {
    state.emplace(compiler, script);
    state->block.local_variables.emplace("a", 0);
    state->block.local_variables.emplace("x", 1);
    state->block.local_variables.emplace("b", 2);
    return parse_expression(*state);
  }

  Compiler compiler;
  std::optional<CompilerState> state;
};

TEST_F(Expression, PostfixItems) {
  struct Case {
    std::string_view script;
    Items items;
  };
  const Case cases[] = {
      {"\"1 + 2 * 3 == 7 || a\"",
       {i64(1), i64(2), i64(3), B::Multiply, B::Add, i64(7), B::Equal, ShortCircuit{1, 2}, ExprLocal{0}, B::Or}},
      {"\"f(1, [2, 3])[0]\"",
       {i64(1), i64(2), i64(3), ArrayBuild{2}, FunctionCall{5, 2}, i64(0), ArrayAccess{}}},
      {"\"-1\"", {i64(1), U::Minus}},
      {"\"2 - -1\"", {i64(2), i64(1), U::Minus, B::Subtract}},
      {"\"!-1\"", {U::Not, i64(1), B::Subtract}},
      {"\"a=b\"", {ExprLocal{0}, B::Equal}},
      {"\"a =< b\"", {ExprLocal{0}, ExprLocal{2}, B::LessEqual}},
      {"\"[1, 2]\"", {i64(1), i64(2), ArrayBuild{2}}},
      {"\"'abc'[0]\"", {ExprText{0}, i64(0), ArrayBuild{1}}},
      {"\"true && false\"", {i64(1), ShortCircuit{0, 2}, i64(0), B::And}},
      {"\"1, 2\"", {i64(1), i64(2)}},
      {"\"1 + 2 } anything\"", {i64(1), i64(2), B::Add}},
      {"\"   \"", {}},
      {"\"5\"", {i64(5)}},
      {"\"2.5 / x\"", {ExpressionItem{2.5}, ExprLocal{1}, B::Divide}},
      {"\"'q' + \\\"q\\\"\"", {ExprText{0}, ExprText{0}, B::Add}},
  };
  for (const auto& c : cases) {
    auto got = parse(c.script);
    ASSERT_TRUE(got) << c.script << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.items) << c.script;
  }
}

TEST_F(Expression, HeaderVariableIsOneWord) {
  auto got = parse("\"header.received[-1]\"");
  ASSERT_TRUE(got) << got.error().to_string();
  ASSERT_EQ(got->size(), 1u);
  const auto& v = std::get<ExprVariable>(got->at(0)).variable;
  EXPECT_EQ(std::get<HeaderVariable>(v).header_index, -1);
}

TEST_F(Expression, Faults) {
  struct Case {
    std::string_view script;
    std::string_view text;  // the InvalidExpression text
  };
  const Case cases[] = {
      {"\"[(1), 2]\"", "[(1), 2]: Expression function array expected 1 arguments, got 2"},
      {"\"x[-1]\"", "x[-1]: Missing array index"},
      {"\"x[]\"", "x[]: Missing array index"},
      {"\"x[1, 2]\"", "x[1, 2]: Missing array index"},
      {"\"(1 }\"", "(1 }: Unmatched open parenthesis"},
      {"\"1)\"", "1): Unmatched close parenthesis"},
      {"\"1\\t+ 2\"", "1\t+ 2: Invalid character '\\t'"},
      {"\"1.2.3\"", "1.2.3: Invalid float value 1.2.3"},
      {"\"99999999999999999999\"", "99999999999999999999: Invalid integer value 99999999999999999999"},
      {"\"TRUE\"", "TRUE: Invalid variable or function name TRUE"},
      {"\"f(1)\"", "f(1): Expression function f expected 2 arguments, got 1"},
      {"\"f\"", "f: Invalid token on the operator stack"},
      {"\"'abc\"", "'abc: Unterminated string"},
      {"\"1]\"", "1]: Mismatched parentheses"},
  };
  for (const auto& c : cases) {
    auto got = parse(c.script);
    ASSERT_FALSE(got) << c.script;
    EXPECT_EQ(got.error().error_type, ErrorType::with_text(ErrorKind::InvalidExpression, std::string(c.text)))
        << c.script << ": " << got.error().to_string();
    EXPECT_EQ(got.error().line_pos, 1u);
  }
  auto not_string = parse("keep;");
  EXPECT_EQ(not_string.error(), CompileError::at(1, 1, ErrorType::unexpected_token("string", "keep")));
  auto eof = parse("  ");
  EXPECT_EQ(eof.error().error_type.kind, ErrorKind::UnexpectedEOF);
}

TEST_F(Expression, TextsAreInternedOnlyOnSuccess) {
  ASSERT_FALSE(parse("\"'kept' + )\""));
  EXPECT_TRUE(state->strings.texts().empty());
  ASSERT_TRUE(parse("\"'one' + 'two'\""));
  EXPECT_EQ(state->strings.texts(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace v1::sieve
