// The stored form of a registry object: its envelope and the primitive
// readers and writers every kind's record is built from.
//
//   stored_value := revision: u8 (bit 7 clear), payload              (plain)
//                 | revision | 0x80: u8, n: u32 little-endian,
//                   block: LZ4 block decompressing to <= n bytes     (compressed)
//   payload      := field*        (no names, counts, tags or end marker)
//
//   u64    := leb128 (at most 10 bytes; the 10th counts with bit 0 only)
//   count  := leb128 (at most 5 bytes, modulo 2^32)   -- text lengths, list counts
//   pos    := leb128 (at most 3 bytes, modulo 2^16)   -- enum values, union variants
//   string := count, UTF-8 bytes
//   option := 0x00 | 0x01 value                        -- a plain byte, not leb128
//   bool   := 0x00 | 0x01
//   duration := u64 of whole milliseconds
//   datetime := i64, 8 bytes big-endian
//   ip     := 0x04 byte[4] | 0x06 byte[16]
//   ipmask := 0x04 byte[4] mask:byte[4] | 0x06 byte[16] mask:byte[16]
//   socket := ip, port: pos      (no scope id; a decoded address has scope id 0)
//
// Payloads of more than 8192 bytes are compressed when the block is shorter
// than the payload. Every read failure is "corrupt", without detail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codec/cursor.h"
#include "v016/registry/common_names.h"

namespace v016::registry::pickle {

// The record being built: the revision byte, then the fields.
class Writer {
 public:
  Writer() { bytes_.reserve(256); }
  explicit Writer(std::uint8_t revision) : Writer() { bytes_.push_back(revision); }

  void put_u8(std::uint8_t b) { bytes_.push_back(b); }
  void put_varint(std::uint64_t v);
  void put_bool(bool b) { bytes_.push_back(b ? 1 : 0); }
  void put_bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

void write_string(std::string_view text, Writer& w);
void write_option_u64(std::optional<std::uint64_t> v, Writer& w);
void write_option_duration(std::optional<types::Duration> v, Writer& w);
void write_duration(types::Duration d, Writer& w);
void write_datetime(types::UtcDateTime t, Writer& w);
void write_ip_addr(const types::IpAddr& a, Writer& w);
void write_ip_mask(const types::IpAddrOrMask& a, Writer& w);
void write_socket_addr(const types::SocketAddr& a, Writer& w);
void write_string_list(std::span<const std::string> list, Writer& w);
void write_u64_list(std::span<const std::uint64_t> list, Writer& w);
// A text map: count, then each key text and value text, in list order.
void write_string_pairs(std::span<const std::pair<std::string, std::string>> pairs, Writer& w);

// The cursor a decoder reads from: the payload (borrowed from an
// uncompressed stored value, owned after decompression) and the revision.
class Reader {
 public:
  // A reader over a payload that is borrowed; for tests and nested use.
  Reader(std::span<const std::uint8_t> payload, std::uint8_t revision)
      : cursor_(payload), revision_(revision) {}
  Reader(std::vector<std::uint8_t> owned, std::uint8_t revision)
      : owned_(std::move(owned)), cursor_(owned_), revision_(revision) {}
  // Moving keeps the cursor valid: a moved vector keeps its buffer.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Reader(Reader&&) = default;
  Reader& operator=(Reader&&) = default;

  std::uint8_t revision() const { return revision_; }
  std::size_t position() const { return cursor_.position(); }
  std::size_t remaining() const { return cursor_.remaining(); }

  std::optional<std::uint8_t> read_u8() { return cursor_.read_u8(); }
  std::optional<std::span<const std::uint8_t>> read_bytes(std::size_t n) { return cursor_.read_bytes(n); }
  std::optional<std::uint64_t> read_varint() { return cursor_.read_leb128_u64(); }
  std::optional<std::uint32_t> read_count() { return cursor_.read_leb128_u32(); }
  std::optional<std::uint16_t> read_position() { return cursor_.read_leb128_u16(); }
  std::optional<bool> read_bool();
  // Variant tag 0 or 1.
  std::optional<std::uint16_t> read_binary_variant();
  // A presence byte: true when a value follows.
  std::optional<bool> read_presence() { return read_bool(); }
  std::optional<std::string> read_string();
  std::optional<std::optional<std::string>> read_option_string();
  std::optional<std::optional<std::uint64_t>> read_option_u64();
  std::optional<std::optional<types::Duration>> read_option_duration();
  std::optional<types::Duration> read_duration();
  std::optional<types::UtcDateTime> read_datetime();
  std::optional<types::IpAddr> read_ip_addr();
  std::optional<types::IpAddrOrMask> read_ip_mask();
  std::optional<types::SocketAddr> read_socket_addr();
  std::optional<std::vector<std::string>> read_string_list();
  std::optional<std::vector<std::uint64_t>> read_u64_list();
  std::optional<std::vector<types::IpAddrOrMask>> read_ip_mask_list();
  std::optional<std::vector<std::pair<std::string, std::string>>> read_string_pairs();

 private:
  std::vector<std::uint8_t> owned_;
  platform::codec::Cursor cursor_;
  std::uint8_t revision_ = 0;
};

// Checks the envelope of a stored value and returns a reader positioned at
// the first field; nothing when the value is corrupt.
// REQUIRES: `stored` outlives the reader when it is not compressed.
std::optional<Reader> open(std::span<const std::uint8_t> stored);

// Turns a finished record (revision byte first) into the value to store.
// REQUIRES: record is not empty.
std::vector<std::uint8_t> compress(std::vector<std::uint8_t> record);

// Payloads up to this many bytes are never compressed.
inline constexpr std::size_t kCompressAbove = 8192;

}  // namespace v016::registry::pickle
