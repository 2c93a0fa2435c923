// Value: a constant carried by an expression token or item: a text, a
// signed integer, a float or a named constant (an id of the constant table,
// vocabulary.h).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace v1::common::expr {

struct NamedConstant {
  std::uint16_t id = 0;
  friend bool operator==(NamedConstant, NamedConstant) = default;
};

using Value = std::variant<std::string, std::int64_t, double, NamedConstant>;

}  // namespace v1::common::expr
