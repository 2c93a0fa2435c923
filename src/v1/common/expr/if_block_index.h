// IfBlockIndex: for a list of if-blocks and one variable, which if-blocks can
// give anything but a non-text constant when the variable holds a given
// text. An if-block whose conditions compare the variable with fixed texts
// (==, !=, contains([...], v), not, and, or) gets that text set; any other
// shape leaves it unconstrained, a candidate for every value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "v1/common/expr/if_block.h"

namespace v1::common::expr {

// Hashes texts with SipHash-1-3 under a key drawn once per process.
struct SeededTextHash {
  std::size_t operator()(std::string_view text) const;
};

struct IfBlockIndex {
  static constexpr std::uint16_t kNoVariable = 65535;

  std::vector<IfBlock> if_blocks;
  std::vector<std::uint32_t> all;
  std::vector<std::uint32_t> unconstrained;
  std::unordered_map<std::string, std::vector<std::uint32_t>, SeededTextHash> by_value;

  static IfBlockIndex build(std::vector<IfBlock> if_blocks, std::uint16_t variable);

  // The text set of one if-block: sorted distinct texts, or nothing when
  // the block is unconstrained.
  static std::optional<std::vector<std::string>> text_set(const IfBlock& block, std::uint16_t variable);
};

}  // namespace v1::common::expr
