// Unsigned LEB128 integers: seven bits per byte, least significant group
// first, bit 7 set on every byte but the last.
//
//   varint := byte{0..limit-1} with bit 7 set, then one byte with bit 7 clear
//
// Writers always produce the shortest form. Readers accept longer forms up to
// a byte limit chosen by the caller's width (10 bytes for 64 bits, 5 for 32,
// 3 for 16); a byte at the limit that still has bit 7 set is a failure, and
// the value is taken modulo 2^width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::codec {

// Appends the shortest LEB128 form of `value`.
void put_leb128(std::vector<uint8_t>& out, uint64_t value);
void put_leb128(std::string& out, uint64_t value);

// Reads one LEB128 number of at most `max_bytes` bytes from the front of
// `in`, keeping the low `width_bits` bits. On success returns the value and
// advances `*consumed` by the bytes read; on failure (input ends inside the
// number, or the last permitted byte has bit 7 set) returns nothing.
// REQUIRES: 1 <= max_bytes <= 10, 1 <= width_bits <= 64.
std::optional<uint64_t> get_leb128(std::span<const uint8_t> in, std::size_t max_bytes,
                                   unsigned width_bits, std::size_t* consumed);

// Number of bytes put_leb128 writes for `value`.
std::size_t leb128_size(uint64_t value);

}  // namespace platform::codec
