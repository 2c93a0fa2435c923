#include "generic/codec/base32_custom.h"

#include <bit>

namespace generic::codec::base32_custom {
namespace {

constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> t{};
  t.fill(kInvalid);
  for (size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return t;
}

constexpr std::array<uint8_t, 256> kDecode = make_decode_table();

// Pair n is the digit of n's upper 5 bits followed by that of its lower 5.
constexpr std::array<std::array<char, 2>, 1024> make_pairs() {
  std::array<std::array<char, 2>, 1024> t{};
  for (size_t n = 0; n < 1024; ++n) t[n] = {kAlphabet[n >> 5], kAlphabet[n & 31]};
  return t;
}

constexpr std::array<std::array<char, 2>, 1024> kPairs = make_pairs();

}  // namespace

std::optional<uint8_t> digit_value(char c) {
  uint8_t v = kDecode[static_cast<uint8_t>(c)];
  if (v == kInvalid) return std::nullopt;
  return v;
}

std::string_view write_number(uint64_t id, std::array<char, 13>& buffer) {
  for (size_t i = 0; i < 6; ++i) {
    const auto& pair = kPairs[(id >> (10 * i)) & 1023];
    buffer[11 - 2 * i] = pair[0];
    buffer[12 - 2 * i] = pair[1];
  }
  buffer[0] = kAlphabet[id >> 60];
  size_t n = static_cast<size_t>(68 - std::countl_zero(id | 1)) / 5;
  return {buffer.data() + 13 - n, n};
}

std::size_t Base32Writer::write(std::span<const uint8_t> bytes) {
  for (uint8_t d : bytes) {
    const unsigned l = last_;
    auto put = [&](unsigned v) { out_.push_back(kAlphabet[v & 31]); };
    switch (count_ % 5) {
      case 0:
        put(d >> 3);
        break;
      case 1:
        put(((l << 2) & 31) | (d >> 6));
        put(d >> 1);
        break;
      case 2:
        put(((l << 4) & 31) | (d >> 4));
        break;
      case 3:
        put(((l << 1) & 31) | (d >> 7));
        put(d >> 2);
        break;
      case 4:
        put(((l << 3) & 31) | (d >> 5));
        put(d);
        break;
    }
    last_ = d;
    ++count_;
  }
  return bytes.size();
}

std::string Base32Writer::finish() && {
  const unsigned l = last_;
  switch (count_ % 5) {
    case 1: out_.push_back(kAlphabet[(l << 2) & 28]); break;
    case 2: out_.push_back(kAlphabet[(l << 4) & 16]); break;
    case 3: out_.push_back(kAlphabet[(l << 1) & 30]); break;
    case 4: out_.push_back(kAlphabet[(l << 3) & 24]); break;
    default: break;
  }
  return std::move(out_);
}

std::optional<uint8_t> Base32Reader::next() {
  if (ended_ || pos_ >= text_.size()) {
    ended_ = true;
    return std::nullopt;
  }
  const uint8_t v = kDecode[static_cast<uint8_t>(text_[pos_++])];
  if (v == kInvalid) {
    ended_ = true;
    return std::nullopt;
  }
  const unsigned p = static_cast<unsigned>(count_ % 5);
  const unsigned c = carried_;
  ++count_;
  carried_ = v;
  if (p == 2) return static_cast<uint8_t>((c << 4) | (v >> 1));
  if (p == 4) return static_cast<uint8_t>((c << 5) | v);
  unsigned partial = p == 0 ? (v << 3) : p == 1 ? ((c << 6) | (v << 1)) : ((c << 7) | (v << 2));
  partial &= 0xFF;
  if (pos_ >= text_.size()) return static_cast<uint8_t>(partial);
  const uint8_t w = kDecode[static_cast<uint8_t>(text_[pos_++])];
  if (w == kInvalid) return static_cast<uint8_t>(partial);
  carried_ = w;
  return static_cast<uint8_t>(partial | (p == 0 ? (w >> 2) : p == 1 ? (w >> 4) : (w >> 3)));
}

}  // namespace generic::codec::base32_custom
