// Fixed-width integers in big-endian and little-endian byte order:
// appenders on a byte vector and decoders over at least N bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::codec {

template <class T>
void put_fixed_be(std::vector<uint8_t>& out, T value) {
  for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i)
    out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

template <class T>
void put_fixed_le(std::vector<uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// REQUIRES: p points at sizeof(T) readable bytes.
template <class T>
T decode_fixed_be(const uint8_t* p) {
  uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | p[i];
  return static_cast<T>(v);
}

// REQUIRES: p points at sizeof(T) readable bytes.
template <class T>
T decode_fixed_le(const uint8_t* p) {
  uint64_t v = 0;
  for (std::size_t i = sizeof(T); i > 0; --i) v = (v << 8) | p[i - 1];
  return static_cast<T>(v);
}

// Overwrite sizeof(T) bytes at p. REQUIRES: p points at sizeof(T) writable bytes.
template <class T>
void store_fixed_le(uint8_t* p, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <class T>
void store_fixed_be(uint8_t* p, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    p[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * (sizeof(T) - 1 - i)));
  }
}

inline void put_u16_be(std::vector<uint8_t>& o, uint16_t v) { put_fixed_be(o, v); }
inline void put_u32_be(std::vector<uint8_t>& o, uint32_t v) { put_fixed_be(o, v); }
inline void put_u64_be(std::vector<uint8_t>& o, uint64_t v) { put_fixed_be(o, v); }
inline void put_u32_le(std::vector<uint8_t>& o, uint32_t v) { put_fixed_le(o, v); }
inline void put_u64_le(std::vector<uint8_t>& o, uint64_t v) { put_fixed_le(o, v); }

}  // namespace platform::codec
