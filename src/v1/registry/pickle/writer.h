// The writing side of the stored form of a version 1 registry object.
//
//   stored_value := format: u8 (0), payload                     -- plain
//                 | format | 0x80: u8, length: u32-le,
//                   block: LZ4 block of the payload              -- compressed
//   payload      := [variant: varint] body     -- variant only for union kinds
//   body         := length: varint   -- bytes after this field; two-byte form up to 16383
//                   fields: varint   -- fields the writer declares, booleans included
//                   bits: varint     -- booleans and optional fields, in declaration order
//                   flags: u8[ceil(bits / 8)]   -- bit i is bit (i mod 8) of byte (i div 8)
//                   value*           -- present non-boolean fields, in declaration order
//
//   varint   := prefix varint (platform/codec/prefix_varint.h)
//   i64      := varint of zigzag(v)
//   f64      := IEEE 754 binary64, 8 bytes little-endian
//   datetime := u64-le of the seconds since the epoch
//   duration := varint of whole milliseconds
//   string   := varint length, UTF-8 bytes
//   list     := varint count, element*
//   pairs    := varint count, (key: string, value: string)*
//   union    := varint variant index, body when the variant has fields
//   enum     := varint position
//   blob     := u8[32]
//   ip       := 0x04 u8[4] | 0x06 u8[16]
//   ipmask   := 0x04 u8[4] mask: u32-be | 0x06 u8[16] mask: u128-be
//   socket   := ip, port: varint
//
// Writers never fail; the buffer grows as needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "v1/registry/types/values.h"

namespace v1::registry::pickle {

// The buffer a stored value is written into.
class Writer {
 public:
  Writer() { bytes_.reserve(256); }

  // A writer for a whole stored value: starts with the format byte 0.
  static Writer for_value() {
    Writer w;
    w.bytes_.push_back(0);
    return w;
  }

  void put_u8(std::uint8_t b) { bytes_.push_back(b); }
  void put_bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A body being written: where its length placeholder and flag bytes are.
struct BodyMark {
  std::size_t placeholder;
  std::size_t flags;
  std::uint64_t bits;
};

// Opens a body: the two-byte length placeholder, the field and bit counts
// and ceil(bits / 8) zero flag bytes.
BodyMark open_body(Writer& w, std::uint64_t field_count, std::uint64_t bit_count);
// Sets flag bit `bit` of an open body.
// REQUIRES: bit < mark.bits and the body is still open.
void set_flag(Writer& w, const BodyMark& mark, std::uint64_t bit);
// Closes a body: fills in its length, in the two-byte form up to 16383.
void close_body(Writer& w, const BodyMark& mark);

// Replaces the two bytes at `offset` by the shortest varint of `length`,
// moving every later byte by the difference in size.
// REQUIRES: offset + 2 <= buffer.size().
void patch_length(std::vector<std::uint8_t>& buffer, std::size_t offset, std::uint64_t length);

void write_varint(std::uint64_t v, Writer& w);
void write_i64(std::int64_t v, Writer& w);
void write_f64(double v, Writer& w);
void write_u64_le(std::uint64_t v, Writer& w);
void write_datetime(types::UTCDateTime t, Writer& w);
void write_duration(types::Duration d, Writer& w);
void write_string(std::string_view s, Writer& w);
void write_string_list(std::span<const std::string> list, Writer& w);
void write_u64_list(std::span<const std::uint64_t> list, Writer& w);
void write_string_pairs(std::span<const std::pair<std::string, std::string>> pairs, Writer& w);
// A complete body of one string field and no flags.
void write_string_struct(std::string_view s, Writer& w);
void write_blob_hash(const types::BlobHash& hash, Writer& w);
void write_ip_addr(const types::IpAddr& a, Writer& w);
void write_ip_mask(const types::IpAddrOrMask& a, Writer& w);
void write_socket_addr(const types::SocketAddr& a, Writer& w);

// Values of this many bytes or more (format byte included) are offered to
// the compressor.
inline constexpr std::size_t kCompressFrom = 8194;

// Turns a finished value (format byte first) into the value to store: the
// compressed form when the value has kCompressFrom bytes or more and the
// LZ4 block is shorter than the payload; otherwise the value unchanged.
std::vector<std::uint8_t> compress(std::vector<std::uint8_t> value);

// Whether a block of `block_size` bytes replaces a payload of
// `payload_size` bytes: only when it fits the room the compressed form
// gives it and is shorter than the payload.
bool keep_compressed(std::size_t payload_size, std::size_t block_size);

}  // namespace v1::registry::pickle
