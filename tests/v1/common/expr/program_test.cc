#include "v1/common/expr/program.h"

#include "v1/common/expr/if_block.h"

#include <gtest/gtest.h>

#include <bit>

#include "v1/common/expr/parser/parser.h"

namespace v1::common::expr {
namespace {

Expression parse_expr(std::string_view text) {
  AllowedNames all;
  tokenizer::Tokenizer tokens(text, all);
  parser::ExpressionParser parser;
  auto e = parser.parse(tokens);
  EXPECT_TRUE(e.has_value()) << text << ": " << e.error();
  return e ? *e : Expression{};
}

Program compile(std::vector<std::pair<std::string, std::string>> conditions, std::string_view otherwise) {
  std::vector<std::pair<Expression, Expression>> parsed;
  for (auto& [i, t] : conditions) parsed.emplace_back(parse_expr(i), parse_expr(t));
  return IfBlock::compile(1, v1::registry::ObjectType(0), 0, std::move(parsed), parse_expr(otherwise)).program;
}

std::vector<OpKind> kinds(const Program& p) {
  std::vector<OpKind> out;
  for (const Instruction& i : p.instructions) out.push_back(i.kind);
  return out;
}

ProgramValue text_value(std::string s) {
  ProgramValue v;
  v.kind = ProgramValue::Kind::Text;
  v.text = std::move(s);
  return v;
}

// Variables: rcpt 61, sender 75, size 77.
TEST(Program, DefaultTrueIsTwoInstructionsOfDepthOne) {
  Program p = compile({}, "true");
  ASSERT_EQ(p.instructions.size(), 2u);
  EXPECT_EQ(p.instructions[0], (Instruction{.kind = OpKind::Integer, .op64 = 1}));
  EXPECT_EQ(p.instructions[1].kind, OpKind::Return);
  EXPECT_EQ(p.max_stack_depth, 1u);
  EXPECT_FALSE(p.uses_numbered_variables);
}

TEST(Program, EmptyDefaultIsALoneReturn) {
  Program p = compile({}, "   ");
  EXPECT_EQ(kinds(p), std::vector<OpKind>{OpKind::Return});
  EXPECT_EQ(p.max_stack_depth, 0u);
}

TEST(Program, ConditionWithComparisonIsFused) {
  Program p = compile({{"rcpt == 'a@b'", "1"}}, "2");
  ASSERT_EQ(kinds(p), (std::vector<OpKind>{OpKind::CompareWithConstant, OpKind::ConditionJump, OpKind::Integer,
                                          OpKind::Return, OpKind::Integer, OpKind::Return}));
  EXPECT_EQ(p.instructions[0].small, 7);
  EXPECT_EQ(p.instructions[0].op16, 61);
  ASSERT_EQ(p.values.size(), 1u);
  EXPECT_EQ(p.values[0], text_value("a@b"));
  EXPECT_EQ(p.instructions[1].op32, 4u);  // after the first return
  EXPECT_TRUE(p.strings.empty());        // the fused text is not a pooled string
  EXPECT_EQ(p.max_stack_depth, 1u);
}

TEST(Program, ComparisonWithComputedLeftSideTakesTheStack) {
  Program p = compile({}, "size + 1 > 10");
  ASSERT_EQ(kinds(p), (std::vector<OpKind>{OpKind::LoadVariable, OpKind::Integer, OpKind::Binary,
                                          OpKind::CompareWithConstant, OpKind::Return}));
  EXPECT_EQ(p.instructions[3].op16, kFromStack);
  EXPECT_EQ(p.instructions[3].small, 11);
  EXPECT_EQ(p.max_stack_depth, 2u);
}

TEST(Program, TextsAndNamedVariablesAreInternedOnce) {
  Program p = compile({{"$x + 'k'", "'k'"}}, "$x");
  EXPECT_EQ(p.strings, (std::vector<std::string>{"x", "k"}));
}

TEST(Program, NumberedVariableSetsTheFlag) {
  EXPECT_TRUE(compile({{"$1", "1"}}, "0").uses_numbered_variables);
}

TEST(Program, ContainsShapes) {
  struct Case {
    const char* text;
    OpKind kind;
  };
  const Case cases[] = {
      {"contains(['a', 'b'], rcpt)", OpKind::InTextSet},
      {"contains(['a', 2], rcpt)", OpKind::InConstantList},
      {"contains(rcpt, 'a')", OpKind::TextTest},
      {"starts_with(rcpt, 'a')", OpKind::TextTest},
      {"contains_ignore_case(rcpt, 'A')", OpKind::ContainsIgnoreCase},
      {"eq_ignore_case(rcpt, 'a')", OpKind::CallBuiltin},
      {"contains([['a'], 'b'], rcpt)", OpKind::CallBuiltin},
  };
  for (const Case& c : cases) {
    Program p = compile({}, c.text);
    ASSERT_GE(p.instructions.size(), 2u) << c.text;
    EXPECT_EQ(p.instructions[p.instructions.size() - 2].kind, c.kind) << c.text;
    if (c.kind != OpKind::CallBuiltin) {
      EXPECT_EQ(p.instructions.size(), 2u) << c.text;
    }
  }
  Program set = compile({}, "contains(['a', 'b'], rcpt)");
  ASSERT_EQ(set.text_sets.size(), 1u);
  EXPECT_EQ(set.text_sets[0].texts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(set.instructions[0].op16, 61);

  Program ends = compile({}, "ends_with(rcpt, '.org')");
  EXPECT_EQ(ends.instructions[0].small, 2);
  ASSERT_EQ(ends.searchers.size(), 1u);
  EXPECT_EQ(ends.searchers[0].needle, ".org");
  Program folded = compile({}, "contains_ignore_case(rcpt, 'AbC')");
  EXPECT_EQ(folded.case_insensitive_searchers[0].folded, "abc");
  EXPECT_EQ(folded.case_insensitive_searchers[0].needle, "AbC");
}

TEST(Program, ArraysAreFoldedIntoThePool) {
  Program p = compile({}, "[1, 2.5, relaxed]");
  ASSERT_EQ(kinds(p), (std::vector<OpKind>{OpKind::PooledValue, OpKind::Return}));
  const ProgramValue& v = p.values[p.instructions[0].op32];
  ASSERT_EQ(v.kind, ProgramValue::Kind::Array);
  ASSERT_EQ(v.items.size(), 3u);
  EXPECT_EQ(v.compact, (std::vector<ProgramValue::Compact>{
                           {1, 0, 1}, {2, 0, std::bit_cast<std::uint64_t>(2.5)}, {4, 0, 0}}));
  Program empty = compile({}, "[]");
  EXPECT_EQ(kinds(empty), (std::vector<OpKind>{OpKind::PooledValue, OpKind::Return}));
  EXPECT_TRUE(empty.values[0].items.empty());
  Program dynamic = compile({}, "[rcpt, 1]");
  EXPECT_EQ(dynamic.instructions[2], (Instruction{.kind = OpKind::BuildArray, .op32 = 2}));
  EXPECT_EQ(dynamic.max_stack_depth, 2u);
}

TEST(Program, IndexByConstant) {
  Program p = compile({}, "rcpt[1]");
  EXPECT_EQ(p.instructions[0], (Instruction{.kind = OpKind::IndexByConstant, .op16 = 61, .op32 = 1}));
  EXPECT_EQ(kinds(compile({}, "rcpt[size]")),
            (std::vector<OpKind>{OpKind::LoadVariable, OpKind::LoadVariable, OpKind::Index, OpKind::Return}));
  Program stacked = compile({}, "sort(rcpt, 1)[0]");
  EXPECT_EQ(stacked.instructions[3], (Instruction{.kind = OpKind::IndexByConstant, .op16 = kFromStack, .op32 = 0}));
}

TEST(Program, ShortCircuitJumpTargetsAreNotFused) {
  // (rcpt && sender) == 'x': the constant is the jump's target.
  Program p = compile({}, "(rcpt && sender) == 'x'");
  ASSERT_EQ(kinds(p), (std::vector<OpKind>{OpKind::LoadVariable, OpKind::ShortCircuitJump, OpKind::LoadVariable,
                                          OpKind::Binary, OpKind::Text, OpKind::Binary, OpKind::Return}));
  EXPECT_EQ(p.instructions[1].small, 0);
  EXPECT_EQ(p.instructions[1].op32, 4u);
  EXPECT_EQ(p.instructions[5].small, 7);
  EXPECT_EQ(p.max_stack_depth, 2u);
}

TEST(Program, JumpsInLaterConditionsAreAbsolute) {
  Program p = compile({{"rcpt || sender", "1"}}, "size && rcpt");
  // 0 rcpt, 1 jump, 2 sender, 3 or, 4 cond-jump, 5 int, 6 return, 7 size, 8 jump, 9 rcpt, 10 and, 11 return
  ASSERT_EQ(p.instructions.size(), 12u);
  EXPECT_EQ(p.instructions[1].op32, 4u);
  EXPECT_EQ(p.instructions[4].op32, 7u);
  EXPECT_EQ(p.instructions[8].op32, 11u);
}

}  // namespace
}  // namespace v1::common::expr
