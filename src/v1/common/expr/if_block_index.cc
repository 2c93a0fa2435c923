#include "v1/common/expr/if_block_index.h"

#include <algorithm>
#include <random>

#include "platform/hash/siphash.h"
#include "v1/common/expr/condition_node.h"
#include "v1/common/expr/vocabulary.h"

namespace v1::common::expr {
namespace {

using NK = ConditionNode::Kind;
using Texts = std::optional<std::vector<std::string>>;

constexpr std::size_t kMaxConditionItems = 256;

bool is_variable(const ConditionNode& n, std::uint16_t v) { return n.kind == NK::Variable && n.variable == v; }

// The text of `a == b` or `a != b` when one side is the variable and the
// other a text.
Texts compared_text(const ConditionNode& n, std::uint16_t v) {
  const ConditionNode& a = n.children[0];
  const ConditionNode& b = n.children[1];
  if (is_variable(a, v) && b.kind == NK::Text) return std::vector<std::string>{b.text};
  if (is_variable(b, v) && a.kind == NK::Text) return std::vector<std::string>{a.text};
  return std::nullopt;
}

Texts intersect_or_either(Texts left, Texts right) {
  if (left && right) {
    std::vector<std::string> out;
    for (std::string& t : *left)
      if (std::find(right->begin(), right->end(), t) != right->end()) out.push_back(std::move(t));
    return out;
  }
  return left ? left : right;
}

// The texts the variable must equal for the node to be true (basic form).
Texts positive_basic(const ConditionNode& n, std::uint16_t v) {
  switch (n.kind) {
    case NK::Equal:
      return compared_text(n, v);
    case NK::Contains: {
      const ConditionNode& list = n.children[0];
      if (list.kind != NK::Array || !is_variable(n.children[1], v)) return std::nullopt;
      std::vector<std::string> out;
      for (const ConditionNode& e : list.children) {
        if (e.kind != NK::Text) return std::nullopt;
        out.push_back(e.text);
      }
      return out;
    }
    case NK::Or: {
      Texts left = positive_basic(n.children[0], v);
      Texts right = positive_basic(n.children[1], v);
      if (!left || !right) return std::nullopt;
      left->insert(left->end(), right->begin(), right->end());
      return left;
    }
    default:
      return std::nullopt;
  }
}

Texts positive(const ConditionNode& n, std::uint16_t v) {
  if (Texts basic = positive_basic(n, v)) return basic;
  if (n.kind != NK::And) return std::nullopt;
  return intersect_or_either(positive(n.children[0], v), positive(n.children[1], v));
}

// The texts the variable must equal for the node to be false.
Texts negative(const ConditionNode& n, std::uint16_t v) {
  switch (n.kind) {
    case NK::NotEqual: return compared_text(n, v);
    case NK::Not: return positive_basic(n.children[0], v);
    case NK::Or: return intersect_or_either(negative(n.children[0], v), negative(n.children[1], v));
    default: return std::nullopt;
  }
}

bool is_non_text_constant(const Expression& e) {
  return e.items.size() == 1 && e.items[0].kind == ExpressionItem::Kind::Constant &&
         !std::holds_alternative<std::string>(e.items[0].value);
}

bool calls_stateful_function(const Expression& e) {
  return std::any_of(e.items.begin(), e.items.end(), [](const ExpressionItem& i) {
    return i.kind == ExpressionItem::Kind::FunctionCall &&
           (i.number == fn::kKeySet || i.number == fn::kKeyIncr || i.number == fn::kSqlQuery);
  });
}

std::vector<std::string> sorted_unique(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

struct SeedKey {
  std::uint64_t k0, k1;
};
const SeedKey& seed_key() {
  static const SeedKey key = [] {
    std::random_device rd;
    auto word = [&] { return (std::uint64_t(rd()) << 32) | rd(); };
    return SeedKey{word(), word()};
  }();
  return key;
}

}  // namespace

std::size_t SeededTextHash::operator()(std::string_view text) const {
  return std::size_t(platform::hash::siphash13(seed_key().k0, seed_key().k1, text));
}

std::optional<std::vector<std::string>> IfBlockIndex::text_set(const IfBlock& block, std::uint16_t variable) {
  std::vector<std::string> accumulated;
  for (const auto& [if_expr, then_expr] : block.conditions) {
    if (if_expr.items.size() > kMaxConditionItems || calls_stateful_function(if_expr)) return std::nullopt;
    std::optional<ConditionNode> tree = ConditionNode::build(if_expr);
    if (!tree) return std::nullopt;
    if (Texts p = positive(*tree, variable)) {
      accumulated.insert(accumulated.end(), p->begin(), p->end());
      continue;
    }
    if (is_non_text_constant(then_expr)) {
      if (Texts n = negative(*tree, variable)) {
        accumulated.insert(accumulated.end(), n->begin(), n->end());
        return sorted_unique(std::move(accumulated));
      }
    }
    return std::nullopt;
  }
  if (!is_non_text_constant(block.default_expression)) return std::nullopt;
  return sorted_unique(std::move(accumulated));
}

IfBlockIndex IfBlockIndex::build(std::vector<IfBlock> if_blocks, std::uint16_t variable) {
  IfBlockIndex index;
  std::vector<std::optional<std::vector<std::string>>> sets;
  sets.reserve(if_blocks.size());
  for (const IfBlock& block : if_blocks) sets.push_back(text_set(block, variable));
  std::vector<std::string> texts;
  for (std::uint32_t i = 0; i < sets.size(); ++i) {
    index.all.push_back(i);
    if (!sets[i]) index.unconstrained.push_back(i);
    else texts.insert(texts.end(), sets[i]->begin(), sets[i]->end());
  }
  for (const std::string& text : sorted_unique(std::move(texts))) {
    std::vector<std::uint32_t> positions;
    for (std::uint32_t i = 0; i < sets.size(); ++i)
      if (!sets[i] || std::binary_search(sets[i]->begin(), sets[i]->end(), text)) positions.push_back(i);
    index.by_value.emplace(text, std::move(positions));
  }
  index.if_blocks = std::move(if_blocks);
  return index;
}

}  // namespace v1::common::expr
