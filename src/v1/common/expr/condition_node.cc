#include "v1/common/expr/condition_node.h"

#include "v1/common/expr/token.h"
#include "v1/common/expr/vocabulary.h"

namespace v1::common::expr {
namespace {

using IK = ExpressionItem::Kind;
using NK = ConditionNode::Kind;

ConditionNode leaf(NK kind, std::size_t at) {
  ConditionNode n;
  n.kind = kind;
  n.begin = at;
  n.end = at + 1;
  return n;
}

// Takes the top `count` nodes, which must cover the items just before `at`
// without gaps; their range plus the item `at` becomes the new node's.
std::optional<ConditionNode> combine(std::vector<ConditionNode>& stack, std::size_t count, NK kind, std::size_t at) {
  if (stack.size() < count) return std::nullopt;
  ConditionNode n;
  n.kind = kind;
  n.begin = count ? stack[stack.size() - count].begin : at;
  n.end = at + 1;
  std::size_t expected = n.begin;
  for (std::size_t k = stack.size() - count; k < stack.size(); ++k) {
    if (stack[k].begin != expected) return std::nullopt;
    expected = stack[k].end;
  }
  if (expected != at) return std::nullopt;
  n.children.assign(std::make_move_iterator(stack.end() - count), std::make_move_iterator(stack.end()));
  stack.resize(stack.size() - count);
  return n;
}

}  // namespace

std::optional<ConditionNode> ConditionNode::build(const Expression& expression) {
  const std::vector<ExpressionItem>& items = expression.items;
  std::vector<ConditionNode> stack;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ExpressionItem& item = items[i];
    std::optional<ConditionNode> node;
    switch (item.kind) {
      case IK::Variable:
        node = leaf(NK::Variable, i);
        node->variable = item.id;
        break;
      case IK::Constant:
        if (auto* s = std::get_if<std::string>(&item.value)) {
          node = leaf(NK::Text, i);
          node->text = *s;
        } else {
          node = leaf(NK::Other, i);
        }
        break;
      case IK::NamedVariable: case IK::Setting: case IK::NumberedVariable:
        node = leaf(NK::Other, i);
        break;
      case IK::Jump:
        continue;
      case IK::BinaryOperator: {
        auto op = BinaryOp(item.op);
        if (op == BinaryOp::And || op == BinaryOp::Or) {
          // left, the operator's jump item, right, operator
          if (stack.size() < 2) return std::nullopt;
          const ConditionNode& left = stack[stack.size() - 2];
          const ConditionNode& right = stack.back();
          std::size_t j = left.end;
          if (j >= items.size() || items[j].kind != IK::Jump || items[j].op != (op == BinaryOp::Or ? 1 : 0) ||
              j + items[j].number != i || right.begin != j + 1 || right.end != i)
            return std::nullopt;
          node.emplace();
          node->kind = op == BinaryOp::And ? NK::And : NK::Or;
          node->begin = left.begin;
          node->end = i + 1;
          node->children.assign(std::make_move_iterator(stack.end() - 2), std::make_move_iterator(stack.end()));
          stack.resize(stack.size() - 2);
        } else {
          NK kind = op == BinaryOp::Equal ? NK::Equal : op == BinaryOp::NotEqual ? NK::NotEqual : NK::Other;
          node = combine(stack, 2, kind, i);
        }
        break;
      }
      case IK::UnaryOperator:
        node = combine(stack, 1, UnaryOp(item.op) == UnaryOp::Not ? NK::Not : NK::Other, i);
        break;
      case IK::Regex:
        node = combine(stack, 1, NK::Other, i);
        break;
      case IK::FunctionCall:
        node = combine(stack, item.args, item.number == fn::kContains && item.args == 2 ? NK::Contains : NK::Other, i);
        break;
      case IK::Index:
        node = combine(stack, 2, NK::Other, i);
        break;
      case IK::Array:
        node = combine(stack, item.number, NK::Array, i);
        break;
    }
    if (!node) return std::nullopt;
    stack.push_back(std::move(*node));
  }
  if (stack.size() != 1) return std::nullopt;
  return std::move(stack.front());
}

}  // namespace v1::common::expr
