#include "v1/utils/codec/leb128.h"

namespace v1::utils::codec {

std::optional<uint64_t> leb128_read_u64(ByteCursor& cursor, uint8_t first) {
  uint64_t value = first & 0x7F;
  for (std::size_t i = 0; i < 9; ++i) {
    if (i >= cursor.size()) return std::nullopt;
    const uint8_t b = cursor[i];
    if (i == 8 && b > 1) return std::nullopt;  // the tenth byte holds bit 63 only
    value |= static_cast<uint64_t>(b & 0x7F) << (7 * (i + 1));
    if ((b & 0x80) == 0) {
      cursor = cursor.subspan(i + 1);
      return value;
    }
  }
  return std::nullopt;
}

std::optional<uint64_t> leb128_read(ByteCursor& cursor) {
  if (cursor.empty()) return std::nullopt;
  const uint8_t first = cursor[0];
  if (first < 0x80) {
    cursor = cursor.subspan(1);
    return first;
  }
  ByteCursor rest = cursor.subspan(1);
  auto v = leb128_read_u64(rest, first);
  if (v) cursor = rest;
  return v;
}

std::optional<uint32_t> leb128_read_u32(ByteCursor& cursor) {
  ByteCursor probe = cursor;
  auto v = leb128_read(probe);
  if (!v || cursor.size() - probe.size() > 5 || *v > 0xFFFFFFFFu) return std::nullopt;
  cursor = probe;
  return static_cast<uint32_t>(*v);
}

std::optional<std::span<const uint8_t>> leb128_read_bytes(ByteCursor& cursor) {
  ByteCursor probe = cursor;
  auto len = leb128_read(probe);
  if (!len || *len > probe.size()) return std::nullopt;
  auto out = probe.first(static_cast<std::size_t>(*len));
  cursor = probe.subspan(static_cast<std::size_t>(*len));
  return out;
}

}  // namespace v1::utils::codec
