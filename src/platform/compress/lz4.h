// LZ4 block compression. Writing goes through liblz4; reading is our own
// decoder, so that every malformed block is refused with a fixed text and
// nothing past the caller's size is ever written or read.
//
// Only the bare block is handled here. Size prefixes, markers and check values
// around a block belong to the formats that embed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace platform::compress {

// Why an LZ4 block could not be decoded. text() gives the message that the
// readers of stored values and blobs report.
class Lz4Error {
 public:
  enum class Kind : uint8_t {
    OutputTooSmall,       // the block decodes to more than the caller allowed
    LiteralOutOfBounds,   // a literal run reaches past the end of the block
    ExpectedAnotherByte,  // the block ends where another byte is needed
    ZeroMatchOffset,      // a match with offset 0
    OffsetOutOfBounds,    // a match reaching before the start of the output
  };

  // actual: the allowed output size; expected: the output position plus the
  // length of the literal run or match that did not fit.
  static Lz4Error output_too_small(std::size_t actual, std::size_t expected) {
    return Lz4Error(Kind::OutputTooSmall, actual, expected);
  }
  static Lz4Error literal_out_of_bounds() { return Lz4Error(Kind::LiteralOutOfBounds, 0, 0); }
  static Lz4Error expected_another_byte() { return Lz4Error(Kind::ExpectedAnotherByte, 0, 0); }
  static Lz4Error zero_match_offset() { return Lz4Error(Kind::ZeroMatchOffset, 0, 0); }
  static Lz4Error offset_out_of_bounds() { return Lz4Error(Kind::OffsetOutOfBounds, 0, 0); }

  Kind kind() const { return kind_; }
  std::size_t actual() const { return actual_; }
  std::size_t expected() const { return expected_; }
  std::string text() const;

  friend bool operator==(const Lz4Error&, const Lz4Error&) = default;

 private:
  Lz4Error(Kind kind, std::size_t actual, std::size_t expected)
      : kind_(kind), actual_(actual), expected_(expected) {}

  Kind kind_;
  std::size_t actual_;
  std::size_t expected_;
};

// Compresses `input` into one LZ4 block (no frame, no size prefix). Never
// fails: input too large for liblz4 is written as one literal run, which is a
// valid block that simply does not shrink.
std::vector<uint8_t> lz4_compress_block(std::span<const uint8_t> input);

// Decodes one LZ4 block that may produce at most `uncompressed_size` bytes.
// The result holds the bytes actually produced, which may be fewer than
// `uncompressed_size`; callers that need the exact size check it themselves.
// Memory is bounded by what the block can really produce, not by
// `uncompressed_size`, so a corrupt size field cannot force a huge allocation.
std::expected<std::vector<uint8_t>, Lz4Error> lz4_decompress_block(std::span<const uint8_t> block,
                                                                   std::size_t uncompressed_size);

}  // namespace platform::compress
