// Reader of bit-packed lists of 32-bit identifiers (strictly ascending lists
// kept inside values of other subsystems).
//
//   list   := count:leb128(<= 5 bytes) block* tail
//   block  := width:1 (0..32) packed:width*B/8    while 32 or more remain;
//             B = 256 (>= 256 remain), 128 (>= 128), 32 (>= 32)
//   tail   := leb128(<= 5 bytes){count mod 32}     plain values, not deltas
//
// A block holds B deltas (value - previous - 1, mod 2^32; the list starts
// from previous = 0xFFFFFFFF), w bits each, least significant bit first, in
// 32-bit little-endian words. Delta i lies in lane i mod L at position
// i div L (L = B / 32); each lane is a stream of w words and the streams are
// interleaved word by word. Truncated data ends the list silently.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "v1/store/bytes.h"

namespace v1::store::codec::bitpack {

class BitpackIterator {
 public:
  // `data` starts right after the count.
  BitpackIterator(ByteView data, uint32_t count) : data_(data), remaining_(count) {}
  // Reads the count at the front of `list`; an unreadable count gives an
  // empty list.
  static BitpackIterator over_list(ByteView list);

  std::optional<uint32_t> next();

 private:
  bool decode_block();

  ByteView data_;
  std::size_t pos_ = 0;
  uint32_t remaining_ = 0;
  uint32_t previous_ = 0xFFFFFFFF;
  std::array<uint32_t, 256> buffer_{};
  std::size_t fill_ = 0;
  std::size_t read_ = 0;
};

}  // namespace v1::store::codec::bitpack
