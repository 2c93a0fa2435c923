// Expression: one expression text as a list of items in postfix order (every
// operand before the operator or call that consumes it), with jump items
// placed for the short-circuit "&&" and "||" (parser/parser.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/common/expr/pattern.h"
#include "v1/common/expr/value.h"

namespace v1::store::registry {
class Bootstrap;
}
namespace v1::registry {
class ObjectType;
namespace schema {
struct Expression;
}
}  // namespace v1::registry

namespace v1::common::expr {

struct IfBlock;
struct IfBlockSpec;

struct ExpressionItem {
  enum class Kind : std::uint8_t {
    Variable = 0, NamedVariable = 1, Setting = 2, NumberedVariable = 3, Constant = 4,
    BinaryOperator = 5, UnaryOperator = 6, Regex = 7, Jump = 8, FunctionCall = 9, Index = 10, Array = 11,
  };
  Kind kind = Kind::Index;
  std::uint16_t id = 0;      // Variable, Setting
  std::uint32_t number = 0;  // NumberedVariable; FunctionCall: function id; Jump: distance; Array: count
  std::uint32_t args = 0;    // FunctionCall: argument count
  std::uint8_t op = 0;       // operators: the code; Jump: 0 when false, 1 when true
  std::string name{};        // NamedVariable
  Value value{};             // Constant
  PatternRef pattern{};      // Regex

  bool operator==(const ExpressionItem& o) const {
    return kind == o.kind && id == o.id && number == o.number && args == o.args && op == o.op && name == o.name &&
           value == o.value && pattern == o.pattern;
  }
};

struct Expression {
  std::vector<ExpressionItem> items;

  // Compiles a stored expression value of one property into an if-block
  // (if_block.h). Nothing for an empty value (no conditions, empty else) and
  // after a failure, which is recorded in `context` against the object and
  // the property.
  static std::optional<IfBlock> parse(v1::store::registry::Bootstrap& context, std::uint64_t object_id,
                                      v1::registry::ObjectType object_kind, const IfBlockSpec& spec,
                                      const v1::registry::schema::Expression& value);
};

}  // namespace v1::common::expr
