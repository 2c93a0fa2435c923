#include "v1/sieve/instruction.h"

namespace v1::sieve {

MatchType* match_type_of(Test& test) {
  return std::visit(
      [](auto& record) -> MatchType* {
        if constexpr (requires { record.match_type; }) return &record.match_type;
        else return nullptr;
      },
      test);
}

}  // namespace v1::sieve
