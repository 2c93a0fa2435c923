// ConditionNode: the tree form of one condition's postfix items, as far as
// the if-block index analyses it (equalities, list membership, not, and,
// or); everything else is an Other node. Each node keeps the range of items
// it was built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/common/expr/expression.h"

namespace v1::common::expr {

struct ConditionNode {
  enum class Kind : std::uint8_t { Variable, Text, Array, Contains, Equal, NotEqual, Not, And, Or, Other };
  Kind kind = Kind::Other;
  std::uint16_t variable = 0;  // Variable
  std::string text;            // Text
  std::vector<ConditionNode> children;
  std::size_t begin = 0;  // items [begin, end)
  std::size_t end = 0;

  // The tree of `expression`, or nothing when its shape is not a single
  // well-formed operand tree.
  static std::optional<ConditionNode> build(const Expression& expression);
};

}  // namespace v1::common::expr
