// Splitting of one fuzz input into the pieces a version 1 target feeds its
// decoders: selector bytes, length-prefixed parts and the remainder. Every
// read is bounded by the input; a short input gives zeros and empty parts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz_v1 {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : rest_(data, size) {}

  uint8_t byte() {
    if (rest_.empty()) return 0;
    const uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }

  uint16_t u16() { return static_cast<uint16_t>((uint16_t{byte()} << 8) | byte()); }

  uint32_t u32() {
    const uint32_t high = u16();
    return (high << 16) | u16();
  }

  // A part of at most the length given by the next two bytes (big-endian).
  std::vector<uint8_t> part() {
    const std::size_t want = u16();
    const std::size_t n = std::min(want, rest_.size());
    std::vector<uint8_t> out(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(n));
    rest_ = rest_.subspan(n);
    return out;
  }

  // Everything not yet taken, as bytes or as text.
  std::vector<uint8_t> rest_bytes() const { return {rest_.begin(), rest_.end()}; }
  std::string_view rest_text() const { return {reinterpret_cast<const char*>(rest_.data()), rest_.size()}; }

 private:
  std::span<const uint8_t> rest_;
};

}  // namespace fuzz_v1
