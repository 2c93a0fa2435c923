// The page cursor of a global data read over two consecutive sub-streams of
// store records. The source adapters hand it out with each page as opaque
// bytes and get it back with the request for the next page.
//
// Written form (the only one written), 18 bytes:
//   stage    : u8          0 = first sub-stream, 1 = second
//   flags    : u8          bit 0: first position present; bit 1: second
//   first    : u64 BE      zero when absent
//   second   : u64 BE      zero when absent
//
// Short form (read only), 9 bytes:
//   stage    : u8          0 or 1
//   position : u64 BE      the position of that stage's sub-stream
//
// A position of 2^64-1 marks its sub-stream as finished.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "model/error.h"

namespace model {

struct GlobalCursor {
  static constexpr uint64_t FINISHED = UINT64_MAX;

  uint8_t stage = 0;
  std::optional<uint64_t> first;
  std::optional<uint64_t> second;

  // No bytes at all: stage 0, nothing delivered yet. Any other length than 9
  // or 18, a stage above 1 or a flags byte above 3 is the fatal error
  // "invalid global cursor".
  static std::expected<GlobalCursor, Error> decode(std::optional<std::span<const uint8_t>> bytes);
  // The 18-byte form.
  std::vector<uint8_t> encode() const;

  friend bool operator==(const GlobalCursor&, const GlobalCursor&) = default;
};

}  // namespace model
