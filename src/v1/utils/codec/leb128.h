// Strict LEB128 readers over a cursor (the bytes not yet read), shared by the
// version 1 readers of LEB128 data. A number has at most 10 bytes, 7 bits
// each, lowest group first; the tenth byte may only be 0 or 1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace v1::utils::codec {

using ByteCursor = std::span<const uint8_t>;

// Continues a number whose first byte `first` (bit 7 set) was already taken
// from the cursor. On failure (input ends inside the number, or a tenth byte
// above 1) the cursor is left where it was.
std::optional<uint64_t> leb128_read_u64(ByteCursor& cursor, uint8_t first);

// A whole number: its first byte, then leb128_read_u64 when bit 7 is set.
std::optional<uint64_t> leb128_read(ByteCursor& cursor);

// A number of at most 5 bytes whose value is below 2^32.
std::optional<uint32_t> leb128_read_u32(ByteCursor& cursor);

// A LEB128 length L and then L bytes, borrowed from the input.
std::optional<std::span<const uint8_t>> leb128_read_bytes(ByteCursor& cursor);

}  // namespace v1::utils::codec
