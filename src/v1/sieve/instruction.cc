#include "v1/sieve/instruction.h"

namespace v1::sieve {

MatchType* match_type_of(Test& test) {
  if (auto* h = std::get_if<TestHeader>(&test)) return &h->match_type;
  if (auto* s = std::get_if<TestString>(&test)) return &s->match_type;
  return nullptr;
}

}  // namespace v1::sieve
