// Bit-packed identifier lists; the layout is described in bitpack.h.
#include "v1/store/codec/bitpack.h"

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"

namespace v1::store::codec::bitpack {
namespace {

// LEB128 of at most 5 bytes whose fifth byte is below 16.
std::optional<uint32_t> read_u32(ByteView data, std::size_t& pos) {
  std::size_t used = 0;
  auto v = platform::codec::get_leb128(data.subspan(pos), 5, 32, &used);
  if (!v) return std::nullopt;
  if (used == 5 && data[pos + 4] > 15) return std::nullopt;
  pos += used;
  return static_cast<uint32_t>(*v);
}

}  // namespace

BitpackIterator BitpackIterator::over_list(ByteView list) {
  std::size_t pos = 0;
  auto count = read_u32(list, pos);
  if (!count) return BitpackIterator({}, 0);
  return BitpackIterator(list.subspan(pos), *count);
}

bool BitpackIterator::decode_block() {
  if (pos_ >= data_.size()) return false;
  const uint32_t w = data_[pos_];
  if (w > 32) return false;
  const uint32_t b = remaining_ >= 256 ? 256 : remaining_ >= 128 ? 128 : 32;
  const uint32_t lanes = b / 32;
  const std::size_t bytes = std::size_t{w} * b / 8;
  if (data_.size() - pos_ - 1 < bytes) return false;
  const uint8_t* words = data_.data() + pos_ + 1;
  auto word = [&](uint32_t lane, uint32_t k) {
    return platform::codec::decode_fixed_le<uint32_t>(words + 4 * (std::size_t{k} * lanes + lane));
  };
  for (uint32_t i = 0; i < b; ++i) {
    uint32_t delta = 0;
    if (w != 0) {
      const uint32_t lane = i % lanes;
      const uint32_t bit = (i / lanes) * w;
      const uint32_t k = bit / 32;
      const uint32_t shift = bit % 32;
      uint64_t v = word(lane, k) >> shift;
      if (shift + w > 32) v |= uint64_t{word(lane, k + 1)} << (32 - shift);
      delta = static_cast<uint32_t>(w == 32 ? v : v & ((uint64_t{1} << w) - 1));
    }
    previous_ = previous_ + delta + 1;
    buffer_[i] = previous_;
  }
  pos_ += 1 + bytes;
  remaining_ -= b;
  fill_ = b;
  read_ = 0;
  return true;
}

std::optional<uint32_t> BitpackIterator::next() {
  if (read_ < fill_) return buffer_[read_++];
  if (remaining_ >= 32) {
    if (!decode_block()) {
      remaining_ = 0;
      return std::nullopt;
    }
    return buffer_[read_++];
  }
  if (remaining_ > 0) {
    --remaining_;
    auto v = read_u32(data_, pos_);
    if (!v) remaining_ = 0;
    return v;
  }
  return std::nullopt;
}

}  // namespace v1::store::codec::bitpack
