// Prefix varints: unsigned 64-bit numbers whose length is told by the
// trailing zero bits of the first byte, with the value above those marker
// bits, little-endian.
//
//   varint := byte with bit 0 set                          (1 byte:  v*2 + 1)
//           | n bytes, lowest set bit of byte 0 is bit n-1 (n = 2..8: v*2^n + 2^(n-1))
//           | 0x00 fixed64-le                              (9 bytes)
//
// A value of b significant bits (0 counts as one) takes ceil(b / 7) bytes
// up to 8; 2^56 and above take the 9-byte form. Writers produce the
// shortest form; readers accept any longer form too (02 00 reads as 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::codec {

// Appends the shortest prefix varint of `value`.
void put_prefix_varint(std::vector<uint8_t>& out, uint64_t value);

// Appends `value` in exactly `bytes` bytes.
// REQUIRES: 1 <= bytes <= 8 and value < 2^(7*bytes).
void put_prefix_varint_sized(std::vector<uint8_t>& out, uint64_t value, std::size_t bytes);

// Number of bytes put_prefix_varint writes for `value` (1 to 9).
std::size_t prefix_varint_size(uint64_t value);

// Reads one prefix varint from the front of `in`. On success returns the
// value and adds the bytes read to `*consumed`; nothing when `in` is empty
// or ends inside the number.
std::optional<uint64_t> get_prefix_varint(std::span<const uint8_t> in, std::size_t* consumed);

}  // namespace platform::codec
