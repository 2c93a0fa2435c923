// The record of one open block while a script is compiled: where it started,
// the jumps to aim past it when it ends, the tests in it that set match
// variables, its local variables and the capabilities declared in it.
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
  // Positions of the pending Jmps of an if/elsif/else chain whose commands
  // stand directly in this block; all are aimed past the chain's last block.
  std::vector<std::uint32_t> end_jumps;
  // Positions of the Jmps of the break commands that leave this loop block.
  std::vector<std::uint32_t> loop_exits;
  std::vector<std::uint32_t> match_test_positions;
  std::unordered_map<std::string, std::uint16_t> local_variables;  // lower-case names; root block only
  CapabilitySet capabilities;
  std::optional<std::string> label;             // ":name" of a foreverypart block
  std::optional<std::uint32_t> require_position;  // this block's Require instruction
  std::uint64_t match_variables = 0;             // bit n: match variable n used in the block
  // Position of the last instruction appended before a child block of this
  // block was opened (the Jz of an if test, a While or ForEveryPart head).
  std::uint32_t last_block_start = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t line_num = 0;  // where the block starts; 0, 0 for the root
  std::uint64_t line_pos = 0;
  Word kind = Word::Not;

  // An empty block; the root block is of kind `not`.
  static Block create(Word kind) {
    Block b;
    b.kind = kind;
    return b;
  }
};

}  // namespace v1::sieve
