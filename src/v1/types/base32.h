// The version 1 reading of the base-32 byte form: the text is a bit stream,
// 5 bits a character of the shared alphabet (lower case only), and bytes are
// taken 8 bits at a time, decoding characters only as far as they are needed.
// Unlike the version 0.16 reader, a byte that needs a missing or invalid
// character fails. Writing uses the shared Base32Writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace v1::types {

class Base32BitReader {
 public:
  explicit Base32BitReader(std::string_view text) : text_(text) {}

  // The next byte, or nothing when its bits are not all there.
  std::optional<uint8_t> next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  uint32_t bits_ = 0;
  unsigned nbits_ = 0;
};

}  // namespace v1::types
