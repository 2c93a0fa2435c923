// The reading side of the stored form of a version 1 registry object (the
// layout is at the top of writer.h).
//
// A Reader is the cursor every decoder advances: the payload (borrowed from
// a plain stored value, owned after decompression), the position of the
// next byte and the end of the body being read. After every successful read
// position <= end <= size holds. A failed read returns nothing; the decoder
// that issued it fails as a whole and does not use the reader again.
//
// Readers are lenient where the format allows it: any varint form, not only
// the shortest; bodies with fewer fields than the reader knows (the rest take
// their defaults) or more (the rest are skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "v1/registry/types/values.h"

namespace v1::registry::pickle {

// The header of a body being read, and what leave_body needs to finish it.
struct Body {
  std::uint64_t field_count = 0;
  std::uint64_t bit_count = 0;
  std::uint64_t flags = 0;  // the first eight flag bytes, little-endian
  std::size_t body_end = 0;
  std::size_t outer_end = 0;

  // Whether the writer stored field k (counted from 0); fields at or past
  // the field count take the structure's defaults.
  bool has_field(std::uint64_t k) const { return k < field_count; }
  // Flag bit j: set only when it lies below the bit count.
  bool flag(std::uint64_t j) const { return j < bit_count && j < 64 && ((flags >> j) & 1) != 0; }
};

class Reader {
 public:
  // A reader over a borrowed payload.
  Reader(std::span<const std::uint8_t> payload, std::uint8_t format)
      : data_(payload), end_(payload.size()), format_(format) {}
  // A reader over a payload it owns.
  Reader(std::vector<std::uint8_t> owned, std::uint8_t format)
      : owned_(std::move(owned)), data_(owned_), end_(data_.size()), format_(format) {}
  // Moving keeps the view valid: a moved vector keeps its buffer.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Reader(Reader&&) = default;
  Reader& operator=(Reader&&) = default;

  std::uint8_t format() const { return format_; }
  std::size_t size() const { return data_.size(); }
  std::size_t position() const { return position_; }
  std::size_t end() const { return end_; }
  // Bytes left before the end of the current body.
  std::size_t remaining() const { return end_ - position_; }

  std::optional<std::uint8_t> read_u8();
  std::optional<std::uint64_t> read_varint();
  std::optional<std::uint64_t> read_u64_le();
  std::optional<std::int64_t> read_i64();
  std::optional<double> read_f64();
  std::optional<types::UTCDateTime> read_datetime();
  std::optional<types::Duration> read_duration();
  std::optional<std::string> read_string();
  std::optional<std::vector<std::string>> read_string_list();
  std::optional<std::vector<std::uint64_t>> read_u64_list();
  std::optional<std::vector<std::pair<std::string, std::string>>> read_string_pairs();
  // A body whose field 0 is a string; the empty string when the body
  // stores no field.
  std::optional<std::string> read_string_struct();
  std::optional<types::BlobHash> read_blob_hash();
  std::optional<types::IpAddr> read_ip_addr();
  std::optional<types::IpAddrOrMask> read_ip_mask();
  std::optional<types::SocketAddr> read_socket_addr();

  // A variant index or enumeration position: at most 65535 and below
  // `count`, else nothing.
  std::optional<std::uint16_t> read_index(std::size_t count);

  // A list count, and how much room to reserve for it: never more elements
  // than bytes are left in the body.
  std::optional<std::uint64_t> read_count() { return read_varint(); }
  std::size_t reserve_bound(std::uint64_t count) const {
    return count < remaining() ? static_cast<std::size_t>(count) : remaining();
  }

  // Reads a body's length, field count, bit count and flag bytes and makes
  // the body's end the current end.
  std::optional<Body> enter_body();
  // Moves past the rest of the body (fields this reader does not know) and
  // restores the enclosing end.
  void leave_body(const Body& body) {
    position_ = body.body_end;
    end_ = body.outer_end;
  }

 private:
  std::optional<std::span<const std::uint8_t>> take(std::size_t n);

  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::uint8_t format_ = 0;
};

// Opens a stored value: nothing when it is empty, or compressed and shorter
// than 6 bytes, declaring length 0, or holding a block that is malformed or
// decodes to more than the declared length. A block decoding to fewer bytes
// is read from the bytes it gave.
// REQUIRES: `stored` outlives the reader when it is not compressed.
std::optional<Reader> open(std::span<const std::uint8_t> stored);

// Reads one varint from the front of `slice` and advances it past the
// varint; nothing (slice unchanged) on short input.
std::optional<std::uint64_t> read_varint(std::span<const std::uint8_t>& slice);

}  // namespace v1::registry::pickle
