#include "platform/codec/leb128.h"

namespace platform::codec {

namespace {

template <class Out>
void put_leb128_into(Out& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<typename Out::value_type>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<typename Out::value_type>(value));
}

}  // namespace

void put_leb128(std::vector<uint8_t>& out, uint64_t value) { put_leb128_into(out, value); }
void put_leb128(std::string& out, uint64_t value) { put_leb128_into(out, value); }

std::optional<uint64_t> get_leb128(std::span<const uint8_t> in, std::size_t max_bytes,
                                   unsigned width_bits, std::size_t* consumed) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < max_bytes; ++i) {
    if (i >= in.size()) return std::nullopt;
    const uint8_t b = in[i];
    const unsigned shift = static_cast<unsigned>(7 * i);
    if (shift < 64) value |= static_cast<uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) {
      if (width_bits < 64) value &= (uint64_t{1} << width_bits) - 1;
      if (consumed) *consumed += i + 1;
      return value;
    }
  }
  return std::nullopt;  // the last permitted byte still had bit 7 set
}

std::size_t leb128_size(uint64_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

}  // namespace platform::codec
