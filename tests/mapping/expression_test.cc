#include "mapping/expression.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

using platform::json::Json;

Json parse(std::string_view text) { return *platform::json::parse(text); }

std::string read_form(std::string_view text) {
  const Json value = parse(text);
  const auto parts = read_expression(value);
  if (!parts) return "none";
  std::string out;
  for (const auto& [i, t] : parts->entries) out += std::string(i) + "=>" + std::string(t) + ";";
  return out + "else " + std::string(parts->else_text);
}

TEST(Expression, ReadsEveryShape) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"default": "false"})", "else false"},
      {R"({"match": {}, "else": "false"})", "else false"},
      {R"({"else": "x"})", "else x"},
      {R"({"match": [{"if": "a", "then": "b"}], "else": "c"})", "a=>b;else c"},
      // Numbered keys read in numeric order.
      {R"({"match": {"10": {"if": "x", "then": "1"}, "2": {"if": "y", "then": "2"}}, "else": "e"})", "y=>2;x=>1;else e"},
      {R"({"match": {"x": {"if": "a", "then": "b"}}, "else": "e"})", "none"},
      {R"({"match": {"-1": {"if": "a", "then": "b"}}, "else": "e"})", "none"},
      {R"({"match": [{"if": "a"}], "else": "e"})", "none"},
      {R"({"match": 5, "else": "e"})", "none"},
      {R"({"default": 1, "else": "e"})", "else e"},
      {R"({"match": {}})", "none"},
      {R"("text")", "none"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(read_form(in), out) << in;
}

TEST(Expression, NormalisesDefaults) {
  ValueType expression;
  expression.kind = ValueType::Kind::object;
  expression.name = "x:Expression";
  EXPECT_EQ(compact_json(normalize_default_value(expression, parse(R"j({"default": "system('domain')"})j"))),
            R"j({"else":"system('domain')","match":{}})j");
  EXPECT_EQ(compact_json(normalize_default_value(expression, parse(R"({"match": [{"if": "a", "then": "b"}], "else": "c"})"))),
            R"({"else":"c","match":{"0":{"if":"a","then":"b"}}})");
  // An unreadable expression, and any other type, are copied unchanged.
  EXPECT_EQ(compact_json(normalize_default_value(expression, parse(R"({"match": {"x": 1}, "else": "c"})"))),
            R"({"else":"c","match":{"x":1}})");
  ValueType text;
  EXPECT_EQ(compact_json(normalize_default_value(text, parse(R"({"default": "a"})"))), R"({"default":"a"})");
}

TEST(Expression, TextsInKeyOrder) {
  EXPECT_EQ(expression_texts(parse(R"({"match": {"10": {"if": "a", "then": "b"}, "2": {"if": "c", "then": 5}}, "else": "e"})")),
            (std::vector<std::string>{"a", "b", "c", "e"}));
  EXPECT_TRUE(expression_texts(parse("[]")).empty());
}

TEST(Expression, ClosingParenthesis) {
  const std::tuple<std::string, std::size_t, std::optional<std::size_t>> cases[] = {
      {"f(a)", 1, 3},
      {"f(g(a), b)", 1, 9},
      {"f(\")\", x)", 1, 8},
      {"f('\\')', x)", 1, 10},
      {"f(a", 1, std::nullopt},
  };
  for (const auto& [text, open, close] : cases) EXPECT_EQ(find_closing_paren(text, open), close) << text;
}

TEST(Expression, RewritesTexts) {
  NameMap<EnumValueRule> variables = {
      {"reverse_ip", EnumValueRule{std::vector<std::string>{"ip_reverse", "other"}}},
      {"gone", EnumValueRule{std::nullopt}},
      {"empty", EnumValueRule{std::vector<std::string>{}}},
  };
  NameMap<ExpressionFunction> functions = {
      {"counter_incr", ExpressionFunction{"key_incr", {}, std::nullopt}},
      {"counter_get", ExpressionFunction{"key_incr", {"0"}, PromptId::counter_read}},
  };
  struct Case {
    std::string text;
    bool guarded;
    std::string after;
  };
  const Case cases[] = {
      {"counter_get('spam', key)", true, "key_incr('spam', key, 0)"},
      {"counter_get()", true, "key_incr(0)"},
      {"counter_get (a, b)", true, "key_incr (a, b, 0)"},
      {"counter_get(f(x), \"(\")", true, "key_incr(f(x), \"(\", 0)"},
      {"counter_get(a", true, "key_incr(a"},
      {"counter_get(a) + counter_incr(b)", false, "counter_get(a) + key_incr(b)"},
      {"x.counter_get(a) + $counter_incr(a) + 'counter_incr(a)'", true, "x.counter_get(a) + $counter_incr(a) + 'counter_incr(a)'"},
      {"counter_incr + reverse_ip + gone + empty + a.reverse_ip", true, "counter_incr + ip_reverse + gone + empty + a.reverse_ip"},
      {"\xC3\xA9reverse_ip + 15reverse_ip", true, "\xC3\xA9ip_reverse + 15reverse_ip"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::vector<std::string> messages;
    rewrite_expression_text(text, &variables, functions, c.guarded, messages);
    EXPECT_EQ(text, c.after) << c.text;
    if (c.after == c.text) {
      EXPECT_TRUE(messages.empty()) << c.text;
    } else {
      EXPECT_EQ(messages, (std::vector<std::string>{c.text + " -> " + c.after}));
    }
  }
}

}  // namespace
}  // namespace mapping
