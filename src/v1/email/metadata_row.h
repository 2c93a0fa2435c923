// The metadata row of a message: its archived MessageMetadata in a stored
// value block, followed by the raw header bytes.
//
//   row    := block tail block_len:u32le marker:u8
//   block  := the store's value block (v1/store/archive.h) of the archive
//   tail   := the prefix and the raw header block, plain (marker 0x80) or one
//             zstd frame through dictionary slot 1 (marker 0x81)
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "v1/email/metadata.h"
#include "v1/email/metadata_archive.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::email {

// Tails shorter than this are never compressed.
inline constexpr std::size_t kTailCompressionMin = 64;
// Archives of at least this many bytes are compressed in their block.
inline constexpr std::size_t kBlockCompressionMin = 32768;

// The stored row of `m` with `tail`. Fails with "store.unexpected-error" when
// the archive cannot be written, its block fails or holds 2^32 bytes or more
// ("Message metadata too large"), or the tail's compression fails.
v1::store::Result<v1::store::Bytes> write_metadata_row(const MessageMetadata& m, std::string_view tail);

// "store.data-corruption" with details "Invalid message metadata row".
v1::store::Error invalid_metadata_row(std::string_view location);

// An opened row: the raw header part exactly as stored, then the archive's
// (decompressed) payload, in one buffer.
class MetadataRow {
 public:
  enum class Check : uint8_t { CheckAndNumber, CheckOnly, None };

  static v1::store::Result<MetadataRow> unarchive(v1::store::ByteView stored);

  // The archived root: trusted when the block had a check value, validated
  // otherwise.
  v1::store::Result<ArchivedMetadata> check_archived() const;

  // The raw header bytes: borrowed from the row when stored plain, owned when
  // they had to be decompressed.
  v1::store::Result<std::variant<v1::store::ByteView, v1::store::Bytes>> raw_headers() const;

  const v1::store::Bytes& bytes() const { return bytes_; }
  Check check() const { return check_; }
  uint32_t check_value() const { return check_value_; }
  uint64_t number() const { return number_; }
  std::size_t raw_header_length() const { return raw_header_length_; }
  bool raw_headers_compressed() const { return compressed_; }
  // The archive payload (the bytes after the raw header part).
  v1::store::ByteView archive() const { return v1::store::ByteView(bytes_).subspan(raw_header_length_); }

 private:
  v1::store::Bytes bytes_;
  Check check_ = Check::None;
  uint32_t check_value_ = 0;
  uint64_t number_ = 0;
  std::size_t raw_header_length_ = 0;
  bool compressed_ = false;
};

}  // namespace v1::email
