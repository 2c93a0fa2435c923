// The record of one open block while a script is compiled: the jumps to aim
// past it when it ends, the tests in it that set match variables, its local
// variables and the capabilities declared in it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "v1/sieve/capability.h"
#include "v1/sieve/keyword.h"

namespace v1::sieve {

struct Block {
  std::vector<std::uint32_t> end_jumps;
  std::vector<std::uint32_t> loop_exits;
  std::vector<std::uint32_t> match_test_positions;
  std::optional<std::vector<std::uint32_t>> labels;
  std::unordered_map<std::string, std::uint16_t> local_variables;  // lower-case names
  CapabilitySet capabilities;
  std::uint64_t counters[3] = {0, 0, 0};
  std::uint64_t match_variables = 0;
  std::uint64_t position = std::numeric_limits<std::uint64_t>::max();
  Word kind = Word::Not;

  // An empty block; the root block is of kind `not`.
  static Block create(Word kind) {
    Block b;
    b.kind = kind;
    return b;
  }
};

}  // namespace v1::sieve
