// A read cursor over a borrowed byte span. Every read checks the remaining
// length first and fails (returns nothing) on short input, so a decoder built
// on it can never read past the end. A failed read of a fixed-size field
// leaves the position unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"

namespace platform::codec {

class Cursor {
 public:
  Cursor() = default;
  explicit Cursor(std::span<const uint8_t> data) : data_(data) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool at_end() const { return pos_ == data_.size(); }
  std::span<const uint8_t> rest() const { return data_.subspan(pos_); }

  std::optional<uint8_t> read_u8() {
    if (remaining() < 1) return std::nullopt;
    return data_[pos_++];
  }

  // Borrows the next n bytes (valid as long as the underlying data).
  std::optional<std::span<const uint8_t>> read_bytes(std::size_t n) {
    if (remaining() < n) return std::nullopt;
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  template <class T>
  std::optional<T> read_fixed_be() {
    if (remaining() < sizeof(T)) return std::nullopt;
    T v = decode_fixed_be<T>(data_.data() + pos_);
    pos_ += sizeof(T);
    return v;
  }

  template <class T>
  std::optional<T> read_fixed_le() {
    if (remaining() < sizeof(T)) return std::nullopt;
    T v = decode_fixed_le<T>(data_.data() + pos_);
    pos_ += sizeof(T);
    return v;
  }

  // LEB128 with the byte limit and width of the caller's field; the position
  // moves only on success.
  std::optional<uint64_t> read_leb128(std::size_t max_bytes, unsigned width_bits) {
    std::size_t used = 0;
    auto v = get_leb128(rest(), max_bytes, width_bits, &used);
    if (v) pos_ += used;
    return v;
  }
  std::optional<uint64_t> read_leb128_u64() { return read_leb128(10, 64); }
  std::optional<uint32_t> read_leb128_u32() {
    auto v = read_leb128(5, 32);
    if (!v) return std::nullopt;
    return static_cast<uint32_t>(*v);
  }
  std::optional<uint16_t> read_leb128_u16() {
    auto v = read_leb128(3, 16);
    if (!v) return std::nullopt;
    return static_cast<uint16_t>(*v);
  }

 private:
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace platform::codec
