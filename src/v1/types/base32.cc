#include "v1/types/base32.h"

#include "generic/codec/base32_custom.h"

namespace v1::types {

std::optional<uint8_t> Base32BitReader::next() {
  while (nbits_ < 8) {
    if (pos_ >= text_.size()) return std::nullopt;
    auto digit = generic::codec::base32_custom::digit_value(text_[pos_]);
    if (!digit) return std::nullopt;
    ++pos_;
    bits_ = ((bits_ << 5) | *digit) & 0x1FFF;
    nbits_ += 5;
  }
  nbits_ -= 8;
  return static_cast<uint8_t>(bits_ >> nbits_);
}

}  // namespace v1::types
