// The expression compiler: items produced for each construct, and the exact
// messages of its failures.
#include "v016/common/expr/parser.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "v016/common/expr/vocabulary.h"

namespace v016::common::expr {
namespace {

// One line per item, for readable comparisons.
std::string render(const Expression& e) {
  std::vector<std::string> out;
  for (const auto& it : e.items) {
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, item::VariableRef>) out.push_back(fmt::format("var {}", x.id));
          else if constexpr (std::is_same_v<T, item::NamedValue>) out.push_back("named " + x.name);
          else if constexpr (std::is_same_v<T, item::SystemValue>) out.push_back(fmt::format("system {}", x.id));
          else if constexpr (std::is_same_v<T, item::CaptureRef>) out.push_back(fmt::format("capture {}", x.group));
          else if constexpr (std::is_same_v<T, item::Literal>) {
            std::visit(
                [&](const auto& c) {
                  using C = std::decay_t<decltype(c)>;
                  if constexpr (std::is_same_v<C, std::int64_t>) out.push_back(fmt::format("int {}", c));
                  else if constexpr (std::is_same_v<C, double>) out.push_back(fmt::format("float {}", c));
                  else if constexpr (std::is_same_v<C, std::string>) out.push_back("text " + c);
                  else out.push_back(fmt::format("const {}", c.id));
                },
                x.value);
          } else if constexpr (std::is_same_v<T, item::Binary>) out.push_back(fmt::format("bin {}", static_cast<int>(x.op)));
          else if constexpr (std::is_same_v<T, item::Unary>) out.push_back(fmt::format("un {}", static_cast<int>(x.op)));
          else if constexpr (std::is_same_v<T, item::RegexMatch>) out.push_back("regex " + x.pattern);
          else if constexpr (std::is_same_v<T, item::JumpIf>) out.push_back(fmt::format("jump {} {}", x.value, x.distance));
          else if constexpr (std::is_same_v<T, item::Call>) out.push_back(fmt::format("call {} {}", x.function, x.args));
          else if constexpr (std::is_same_v<T, item::Index>) out.push_back("index");
          else out.push_back(fmt::format("array {}", x.count));
        },
        it);
  }
  return fmt::format("{}", fmt::join(out, ", "));
}

std::string compiled(std::string_view text, std::vector<std::uint16_t> vars = {},
                     std::vector<std::uint16_t> consts = {}) {
  auto r = parser::compile(text, vars, consts);
  if (!r) return "error: " + r.error();
  return render(*r);
}

struct CompileCase {
  std::string text;
  std::string expected;
};

TEST(Compile, Items) {
  const std::vector<CompileCase> cases = {
      {"local_port == 25", "var 43, int 25, bin 7"},
      {"retry_num > 0 && last_error == 'tls'",
       "var 73, int 0, bin 11, jump false 4, var 38, text tls, bin 7, bin 4"},
      {"!is_empty(authenticated_as) || !key_exists('spam-block', sender_domain)",
       "var 2, call 7 1, un 0, jump true 5, text spam-block, var 77, call 48 2, un 0, bin 5"},
      {"[plain, login, oauthbearer, xoauth2]", "const 13, const 12, const 15, const 14, array 4"},
      {"15d", "int 1296000000"},
      {"10s", "int 10000"},
      {"2h", "int 7200000"},
      {"25", "int 25"},
      {"1.5", "float 1.5"},
      {"1 + 2 * 3", "int 1, int 2, int 3, bin 2, bin 0"},
      {"1 - 2 - 3", "int 1, int 2, bin 1, int 3, bin 1"},
      {"-size * port", "var 78, un 1, var 53, bin 2"},
      {"size=25", "var 78, int 5, bin 7"},
      {"size == 25", "var 78, int 25, bin 7"},
      {"size = 25", "var 78, int 25, bin 7"},
      {"size =< 2", "var 78, int 2, bin 10"},
      {"[]", "array 0"},
      {"headers[1]", "var 30, int 1, index"},
      {"split(rcpt, '@')[0]", "var 61, text @, call 37 2, int 0, index"},
      {"'a'[1]", "text a, int 1, array 1"},
      {"$1", "capture 1"},
      {"$abc", "named abc"},
      {"system('hostname')", "system 369"},
      {"system( \"node_role\" )", "system 373"},
      {"matches('^a\\d', rcpt)", "var 61, regex ^a\\d"},
      {"true && false", "int 1, jump false 2, int 0, bin 4"},
      {"size } garbage ###", "var 78"},
      {"'a\\nb'", "text a\nb"},
      {"'it\\'s'", "text it\\'s"},
      {"5(1)", "int 5, int 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(compiled(c.text), c.expected) << c.text;
}

TEST(Compile, Errors) {
  const std::vector<CompileCase> cases = {
      {"count(a_b, rcpt)", "error: Invalid variable or constant a_b"},
      {"count(rcpt, rcpt)", "error: Expression function count expected 1 arguments, got 2"},
      {"10.0.0.1", "error: Invalid float value 10.0.0.1"},
      {"99999999999999999999", "error: Invalid integer value 99999999999999999999"},
      {"$", "error: Invalid variable or constant $"},
      {"system ('hostname')", "error: Invalid variable or constant system"},
      {"system('nowhere')", "error: Invalid system variable name nowhere"},
      {"system(", "error: Unexpected end of expression"},
      {"system(x)", "error: Expected \", found invalid character x"},
      {"system('hostname', 1)", "error: Expression function expected 1 argument"},
      {"metric('no.such.metric')", "error: Invalid metric name no.such.metric"},
      {"matches('(', rcpt)", "error: Invalid regular expression (: missing ): ("},
      {"matches('a' rcpt)", "error: Expected ,, found invalid character r"},
      {"matches('a', rcpt, rcpt)", "error: Expression function \"matches\" expected 2 arguments"},
      {"True", "error: Invalid variable or constant True"},
      {"size\t== 1", "error: Invalid character \t"},
      {"size # 1", "error: Invalid character #"},
      {"'abc", "error: Unterminated string"},
      {"'ab\\\\'", "error: Unterminated string"},
      {"'\xff'", "error: Invalid UTF-8"},
      {"size)", "error: Unmatched close parenthesis"},
      {"(size", "error: Unmatched open parenthesis"},
      {"(size]", "error: Mismatched parentheses"},
      {"headers[1, 2]", "error: Missing array index"},
      {"[size", "error: Invalid token on the operator stack"},
      {"count", "error: Invalid token on the operator stack"},
  };
  for (const auto& c : cases) EXPECT_EQ(compiled(c.text), c.expected) << c.text;
}

TEST(Compile, AdmittedSets) {
  EXPECT_EQ(compiled("local_port == 25", {43}), "var 43, int 25, bin 7");
  EXPECT_EQ(compiled("rcpt", {43}), "error: Variable rcpt not allowed in this context");
  EXPECT_EQ(compiled("[plain, login]", {}, {12, 13}), "const 13, const 12, array 2");
  EXPECT_EQ(compiled("[plain, login]", {}, {12}), "error: Constant plain not allowed in this context");
}

TEST(Vocabulary, Numbers) {
  EXPECT_EQ(variable_id("asn"), 0);
  EXPECT_EQ(variable_id("local_port"), 43);
  EXPECT_EQ(variable_id("value_lower"), 91);
  EXPECT_EQ(function_id("if_then"), 44u);
  EXPECT_EQ(function_id("dns_query"), 53u);
  EXPECT_EQ(constant_id("nsep"), 18);
}

}  // namespace
}  // namespace v016::common::expr
