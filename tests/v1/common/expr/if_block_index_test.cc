#include "v1/common/expr/if_block_index.h"

#include <gtest/gtest.h>

#include "v1/common/expr/condition_node.h"
#include "v1/common/expr/parser/parser.h"

namespace v1::common::expr {
namespace {

constexpr std::uint16_t kLocation = 44;

Expression parse(std::string_view text) {
  AllowedNames all;
  tokenizer::Tokenizer tokens(text, all);
  parser::ExpressionParser parser;
  auto e = parser.parse(tokens);
  EXPECT_TRUE(e.has_value()) << text;
  return e ? *e : Expression{};
}

IfBlock block(std::vector<std::pair<std::string, std::string>> conditions, std::string_view otherwise) {
  std::vector<std::pair<Expression, Expression>> parsed;
  for (auto& [i, t] : conditions) parsed.emplace_back(parse(i), parse(t));
  return IfBlock::compile(1, v1::registry::ObjectType(0), 0, std::move(parsed), parse(otherwise));
}

std::string describe(const std::optional<std::vector<std::string>>& set) {
  if (!set) return "unconstrained";
  std::string out = "{";
  for (const std::string& t : *set) out += (out.size() > 1 ? "," : "") + t;
  return out + "}";
}

TEST(IfBlockIndex, TextSets) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> conditions;
    const char* otherwise;
    const char* set;
  };
  const Case cases[] = {
      {{{"location == 'body'", "'x'"}}, "false", "{body}"},
      {{{"'body' == location", "'x'"}}, "0", "{body}"},
      {{{"location == 'body'", "'x'"}}, "'text'", "unconstrained"},
      {{{"contains(['b', 'a', 'b'], location)", "'x'"}}, "false", "{a,b}"},
      {{{"contains(['a', 1], location)", "'x'"}}, "false", "unconstrained"},
      {{{"location == 'a' || location == 'b'", "'x'"}, {"location == 'c'", "'y'"}}, "0", "{a,b,c}"},
      // A != with a non-text result ends the analysis; later conditions are not looked at.
      {{{"location != 'a'", "0"}, {"size > 1", "'y'"}}, "'z'", "{a}"},
      {{{"!(location == 'a')", "1"}}, "'z'", "{a}"},
      {{{"location != 'a'", "'t'"}}, "0", "unconstrained"},
      {{{"location == 'a' && location == 'b'", "'x'"}}, "0", "{}"},
      {{{"location == 'a' && size > 3", "'x'"}}, "0", "{a}"},
      {{{"size > 3", "'x'"}}, "0", "unconstrained"},
      {{{"location == 'a' && key_set('k', 'v', 1)", "'x'"}}, "0", "unconstrained"},
      {{}, "false", "{}"},
      {{}, "'text'", "unconstrained"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(IfBlockIndex::text_set(block(c.conditions, c.otherwise), kLocation)), c.set)
        << (c.conditions.empty() ? c.otherwise : c.conditions[0].first);
}

TEST(IfBlockIndex, WithoutVariableOnlyConditionFreeBlocksAreConstrained) {
  EXPECT_EQ(describe(IfBlockIndex::text_set(block({{"location == 'a'", "'x'"}}, "0"), IfBlockIndex::kNoVariable)),
            "unconstrained");
  EXPECT_EQ(describe(IfBlockIndex::text_set(block({}, "0"), IfBlockIndex::kNoVariable)), "{}");
}

TEST(IfBlockIndex, ListsPositionsByValue) {
  std::vector<IfBlock> blocks;
  blocks.push_back(block({{"location == 'body'", "'x'"}}, "false"));                   // {body}
  blocks.push_back(block({{"size > 1", "'y'"}}, "false"));                             // unconstrained
  blocks.push_back(block({{"contains(['body', 'header'], location)", "'z'"}}, "0"));  // {body, header}
  blocks.push_back(block({}, "0"));                                                    // {}
  IfBlockIndex index = IfBlockIndex::build(std::move(blocks), kLocation);
  EXPECT_EQ(index.if_blocks.size(), 4u);
  EXPECT_EQ(index.all, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(index.unconstrained, std::vector<std::uint32_t>{1});
  ASSERT_EQ(index.by_value.size(), 2u);
  EXPECT_EQ(index.by_value.at("body"), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(index.by_value.at("header"), (std::vector<std::uint32_t>{1, 2}));
}

TEST(ConditionNode, MalformedShapesFail) {
  EXPECT_FALSE(ConditionNode::build(parse("1 2")).has_value());
  EXPECT_FALSE(ConditionNode::build(parse("")).has_value());
  auto tree = ConditionNode::build(parse("!(location == 'a') || contains([], location)"));
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->kind, ConditionNode::Kind::Or);
  EXPECT_EQ(tree->children[0].kind, ConditionNode::Kind::Not);
  EXPECT_EQ(tree->children[1].kind, ConditionNode::Kind::Contains);
  EXPECT_EQ(tree->begin, 0u);
  EXPECT_EQ(tree->end, 9u);  // location a == not jump [] location contains or
}

}  // namespace
}  // namespace v1::common::expr
