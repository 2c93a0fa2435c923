#include "platform/codec/prefix_varint.h"

#include <bit>

#include "platform/codec/fixed.h"

namespace platform::codec {

std::size_t prefix_varint_size(uint64_t value) {
  if (value >> 56 != 0) return 9;
  const int bits = value == 0 ? 1 : std::bit_width(value);
  return static_cast<std::size_t>((bits + 6) / 7);
}

void put_prefix_varint_sized(std::vector<uint8_t>& out, uint64_t value, std::size_t bytes) {
  const uint64_t word = (value << bytes) | (uint64_t{1} << (bytes - 1));
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void put_prefix_varint(std::vector<uint8_t>& out, uint64_t value) {
  const std::size_t n = prefix_varint_size(value);
  if (n == 9) {
    out.push_back(0);
    put_fixed_le(out, value);
    return;
  }
  put_prefix_varint_sized(out, value, n);
}

std::optional<uint64_t> get_prefix_varint(std::span<const uint8_t> in, std::size_t* consumed) {
  if (in.empty()) return std::nullopt;
  const uint8_t first = in[0];
  if (first & 1) {
    if (consumed) *consumed += 1;
    return first >> 1;
  }
  if (first == 0) {
    if (in.size() < 9) return std::nullopt;
    if (consumed) *consumed += 9;
    return decode_fixed_le<uint64_t>(in.data() + 1);
  }
  const std::size_t n = static_cast<std::size_t>(std::countr_zero(first)) + 1;
  if (in.size() < n) return std::nullopt;
  uint64_t word = 0;
  for (std::size_t i = n; i > 0; --i) word = (word << 8) | in[i - 1];
  if (consumed) *consumed += n;
  return word >> n;
}

}  // namespace platform::codec
