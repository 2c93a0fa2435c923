// AllowedNames: the variables and named constants one setting's expressions
// may use. A set with no bit set allows every name of its table.
#pragma once

#include <bitset>

namespace v1::common::expr {

struct AllowedNames {
  std::bitset<128> variables;  // bit = variable id
  std::bitset<64> constants;   // bit = constant id

  bool allows_variable(unsigned id) const { return variables.none() || (id < 128 && variables.test(id)); }
  bool allows_constant(unsigned id) const { return constants.none() || (id < 64 && constants.test(id)); }
};

}  // namespace v1::common::expr
