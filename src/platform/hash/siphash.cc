#include "platform/hash/siphash.h"

#include <bit>

namespace platform::hash {
namespace {

struct State {
  uint64_t& v0;
  uint64_t& v1;
  uint64_t& v2;
  uint64_t& v3;
  void round() {
    v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
    v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
  }
  void compress(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

uint64_t load_le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

SipHasher13::SipHasher13(uint64_t k0, uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::write(std::span<const uint8_t> data) {
  State s{v0_, v1_, v2_, v3_};
  length_ += data.size();
  size_t i = 0;
  while (ntail_ != 0 && i < data.size()) {
    tail_ |= uint64_t{data[i++]} << (8 * ntail_);
    if (++ntail_ == 8) {
      s.compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
  for (; i + 8 <= data.size(); i += 8) s.compress(load_le64(data.data() + i));
  for (; i < data.size(); ++i) tail_ |= uint64_t{data[i]} << (8 * ntail_++);
}

void SipHasher13::write(std::string_view data) {
  write({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

void SipHasher13::write_u64(uint64_t value) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  write(bytes);
}

uint64_t SipHasher13::finish() const {
  uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  State s{v0, v1, v2, v3};
  s.compress(((length_ & 0xFF) << 56) | tail_);
  v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return v0 ^ v1 ^ v2 ^ v3;
}

uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> data) {
  SipHasher13 h(k0, k1);
  h.write(data);
  return h.finish();
}

uint64_t siphash13(uint64_t k0, uint64_t k1, std::string_view data) {
  SipHasher13 h(k0, k1);
  h.write(data);
  return h.finish();
}

}  // namespace platform::hash
