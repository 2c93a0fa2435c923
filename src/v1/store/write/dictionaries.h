// The six zstd dictionaries built into the program, in slot order (slot 0 is
// dictionary 1). Each is a standard zstd dictionary with its own non-zero
// identifier. Their content is ours: data compressed against other
// dictionaries cannot be read back.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace v1::store::write::compress {

struct DictionaryInfo {
  std::span<const uint8_t> bytes;
  int level;
};

// The six dictionaries with their compression levels.
const std::array<DictionaryInfo, 6>& builtin_dictionaries();

}  // namespace v1::store::write::compress
