// SipHash-1-3 with a 64-bit result: one compression round per 8-byte word and
// three finalization rounds, keyed by two 64-bit halves (k0, k1). Fingerprints
// of settings texts use it with both keys 0; keyed hash sets use random keys.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::hash {

// Streaming form: write() may be called any number of times; the result
// depends only on the concatenation of the bytes written.
class SipHasher13 {
 public:
  SipHasher13(uint64_t k0, uint64_t k1);

  void write(std::span<const uint8_t> data);
  void write(std::string_view data);
  // Writes the 8 little-endian bytes of `value`.
  void write_u64(uint64_t value);

  // The hash of everything written so far; the hasher may be written further.
  uint64_t finish() const;

 private:
  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;  // pending bytes, little-endian, fewer than 8
  size_t ntail_ = 0;
  uint64_t length_ = 0;
};

uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> data);
uint64_t siphash13(uint64_t k0, uint64_t k1, std::string_view data);

}  // namespace platform::hash
