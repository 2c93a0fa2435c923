// IfBlock: one expression-valued setting of one registry object, compiled:
// its (if, then) conditions, its else expression and the program of both.
// A stored value that does not compile is recorded in the build context and
// replaced by the property's built-in default (from_default_text).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "v1/common/expr/expression.h"
#include "v1/common/expr/allowed_names.h"
#include "v1/common/expr/program.h"
#include "v1/registry/object_type.h"
#include "v1/registry/schema/expression.h"

namespace v1::common::expr {

// What a settings reader hands over for one property.
struct IfBlockSpec {
  std::optional<v1::registry::schema::Expression> default_value;  // the built-in default
  const v1::registry::schema::Expression* value = nullptr;          // the stored value
  std::vector<std::uint16_t> variables;                             // allowed variables; empty: all
  std::vector<std::uint16_t> constants;                             // allowed constants; empty: all
  std::uint16_t property = 0;
};

struct IfBlock {
  std::uint64_t object_id = 0;
  v1::registry::ObjectType object_kind{0};
  std::uint16_t property = 0;
  std::vector<std::pair<Expression, Expression>> conditions;  // (if, then)
  Expression default_expression;
  Program program;

  // The block with no conditions, an empty default and an empty program.
  static IfBlock empty(std::uint64_t object_id, v1::registry::ObjectType object_kind, std::uint16_t property);

  // Lowers the conditions and the default into the program.
  static IfBlock compile(std::uint64_t object_id, v1::registry::ObjectType object_kind, std::uint16_t property,
                         std::vector<std::pair<Expression, Expression>> conditions, Expression default_expression);

  // The stored value (REQUIRES: spec.value set), or the default after a
  // recorded failure, or the empty block. A default that does not compile
  // is an internal fault and stops the program.
  static IfBlock from_default_text(v1::store::registry::Bootstrap& context, std::uint64_t object_id,
                                   v1::registry::ObjectType object_kind, const IfBlockSpec& spec);
};

// The allowed names of a spec: a bit per listed variable, and per listed
// constant bit (id modulo 64).
AllowedNames allowed_names(const IfBlockSpec& spec);

}  // namespace v1::common::expr
