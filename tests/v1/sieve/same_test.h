// Equality of two test records that compares only the records the test
// grammar builds, so a test kind without an equality (one a command makes
// itself) does not stop a comparison of the others.
#pragma once

#include <concepts>
#include <type_traits>
#include <variant>

#include "v1/sieve/instruction.h"

namespace v1::sieve::test_support {

inline bool same_test(const Test& a, const Test& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& record) {
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::equality_comparable<Record>) return record == std::get<Record>(b);
        else return false;
      },
      a);
}

}  // namespace v1::sieve::test_support
