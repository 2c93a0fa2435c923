// Decoder of one LZ4 block.
//
//   block     := sequence* last
//   sequence  := token literals offset matchext
//   last      := token literals                 (the block ends right after it)
//   token     := u8: high 4 bits literal length, low 4 bits match length - 4
//   literals  := [litext] byte[literal length]
//   litext    := 0xFF* u8                       (only when the high nibble is 15;
//                                                every byte adds to the length)
//   offset    := fixed16 (little-endian), distance back into the output, 1..
//   matchext  := 0xFF* u8                       (only when the low nibble is 15)
//
// A match copies (low nibble + 4 + extension) bytes starting `offset` bytes
// before the current output position; the source may overlap the bytes being
// written (offset < length repeats a pattern).
//
// Refusals, checked in this order within a sequence:
//   token, extension byte or offset missing      -> ExpectedAnotherByte
//   literal run longer than the remaining input  -> LiteralOutOfBounds
//   literal run past the allowed output          -> OutputTooSmall
//   offset 0 (as soon as the offset is read)     -> ZeroMatchOffset
//   match past the allowed output                -> OutputTooSmall
//   offset larger than the output written so far -> OffsetOutOfBounds
// An empty block, or one that ends right after a match, is missing a token and
// so refused with ExpectedAnotherByte.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "platform/compress/lz4.h"

namespace platform::compress {

std::string Lz4Error::text() const {
  switch (kind_) {
    case Kind::OutputTooSmall:
      return fmt::format("provided output is too small for the decompressed data, actual {}, expected {}",
                         actual_, expected_);
    case Kind::LiteralOutOfBounds:
      return "literal is out of bounds of the input";
    case Kind::ExpectedAnotherByte:
      return "expected another byte, found none";
    case Kind::ZeroMatchOffset:
      return "0 is not a valid match offset";
    case Kind::OffsetOutOfBounds:
      return "the offset to copy is not contained in the decompressed buffer";
  }
  return "unknown LZ4 error";
}

namespace {

// Cursor over the block being read.
class Input {
 public:
  explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool at_end() const { return pos_ >= bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  std::expected<uint8_t, Lz4Error> byte() {
    if (at_end()) return std::unexpected(Lz4Error::expected_another_byte());
    return bytes_[pos_++];
  }

  // The extension of a length: bytes are added up to and including the first
  // one below 255.
  std::expected<std::size_t, Lz4Error> length_extension() {
    std::size_t n = 0;
    for (;;) {
      auto b = byte();
      if (!b) return std::unexpected(b.error());
      n += *b;
      if (*b != 0xFF) return n;
    }
  }

  std::expected<std::size_t, Lz4Error> offset() {
    if (remaining() < 2) return std::unexpected(Lz4Error::expected_another_byte());
    std::size_t v = bytes_[pos_] | (std::size_t{bytes_[pos_ + 1]} << 8);
    pos_ += 2;
    return v;
  }

  const uint8_t* take(std::size_t n) {
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Output that grows as bytes are produced, never beyond the allowed size.
class Output {
 public:
  explicit Output(std::size_t limit, std::size_t first_capacity) : limit_(limit) {
    buf_.resize(std::min(limit, first_capacity));
  }

  std::size_t pos() const { return pos_; }

  // Makes room for n more bytes; false when they would pass the limit.
  bool room_for(std::size_t n) {
    if (n > limit_ - pos_) return false;
    if (pos_ + n > buf_.size()) buf_.resize(std::min(limit_, std::max(pos_ + n, buf_.size() * 2)));
    return true;
  }

  void append(const uint8_t* src, std::size_t n) {
    if (n != 0) std::memcpy(buf_.data() + pos_, src, n);
    pos_ += n;
  }

  // REQUIRES: room_for(length), 0 < offset <= pos().
  void copy_match(std::size_t offset, std::size_t length) {
    uint8_t* out = buf_.data();
    std::size_t from = pos_ - offset;
    if (offset >= length) {
      std::memcpy(out + pos_, out + from, length);
    } else {
      for (std::size_t i = 0; i < length; ++i) out[pos_ + i] = out[from + i];
    }
    pos_ += length;
  }

  std::vector<uint8_t> finish() && {
    buf_.resize(pos_);
    return std::move(buf_);
  }

 private:
  std::vector<uint8_t> buf_;
  std::size_t limit_;
  std::size_t pos_ = 0;
};

constexpr std::size_t kMinMatch = 4;

}  // namespace

std::expected<std::vector<uint8_t>, Lz4Error> lz4_decompress_block(std::span<const uint8_t> block,
                                                                   std::size_t uncompressed_size) {
  Input in(block);
  // Every input byte yields at most 255 output bytes. The declared size is
  // taken as the first capacity up to that bound and up to 1 MiB (or 16 bytes
  // per input byte); beyond that the output grows only as it is produced, so a
  // corrupt size field cannot force a large allocation.
  const std::size_t n = std::min(block.size(), SIZE_MAX / 256);
  Output out(uncompressed_size, std::min(n * 255, std::max(n * 16, std::size_t{1} << 20)));

  for (;;) {
    auto token = in.byte();
    if (!token) return std::unexpected(token.error());

    std::size_t literal_length = *token >> 4;
    if (literal_length == 15) {
      auto ext = in.length_extension();
      if (!ext) return std::unexpected(ext.error());
      literal_length += *ext;
    }
    if (literal_length > in.remaining()) return std::unexpected(Lz4Error::literal_out_of_bounds());
    if (!out.room_for(literal_length)) {
      return std::unexpected(Lz4Error::output_too_small(uncompressed_size, out.pos() + literal_length));
    }
    out.append(in.take(literal_length), literal_length);

    if (in.at_end()) break;  // the last sequence carries literals only

    auto offset = in.offset();
    if (!offset) return std::unexpected(offset.error());
    if (*offset == 0) return std::unexpected(Lz4Error::zero_match_offset());

    std::size_t match_length = (*token & 0x0F) + kMinMatch;
    if (match_length == 15 + kMinMatch) {
      auto ext = in.length_extension();
      if (!ext) return std::unexpected(ext.error());
      match_length += *ext;
    }
    if (!out.room_for(match_length)) {
      return std::unexpected(Lz4Error::output_too_small(uncompressed_size, out.pos() + match_length));
    }
    if (*offset > out.pos()) return std::unexpected(Lz4Error::offset_out_of_bounds());
    out.copy_match(*offset, match_length);
  }
  return std::move(out).finish();
}

}  // namespace platform::compress
