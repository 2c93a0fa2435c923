// Stored value blocks of the version 1 store and the small value encodings
// beside them (archive.cc, value_codecs.cc).
//
//   block  := payload [check:4be [number:8be]] marker
//   marker := 0x80 | 0x40 (check and number) | 0x20 (check) | 0x10 (LZ4) | 0x08 (zstd)
//
// Written markers: 0xA0 (check, plain payload), 0xA8 (zstd frame, whose own
// checksum stands in for the check value), 0xE0 (check and number). LZ4
// payloads (u32le length, block) are only read. The check value is the low
// 32 bits of XXH3-64 over the payload as stored.
#pragma once

#include <cstdint>
#include <optional>

#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::store {

struct Archive {
  enum class Codec : uint8_t { None, Zstd, Lz4 };

  Bytes payload;        // decompressed
  uint8_t form = 2;     // 0 check and number, 1 check only, 2 neither
  uint32_t check = 0;   // the check value; form 2: the stored length (mod 2^32)
  uint64_t number = 0;  // form 0 only

  // Seals `payload`: at or above `threshold` bytes it is zstd-compressed (no
  // dictionary) and kept as `frame 0xA8` when shorter; otherwise
  // `payload check 0xA0`.
  static Result<Bytes> seal(Bytes payload, std::size_t threshold);

  // Reads a stored block.
  static Result<Archive> unpack(ByteView stored);

  // The payload length and check value of a checked region, or nothing when
  // the region is shorter than 4 bytes or (without zstd) the check fails.
  struct Checked {
    std::size_t payload_len;
    uint32_t check;
  };
  static std::optional<Checked> check_value(Codec codec, ByteView region);

  // The zstd payload of a block, at most 64 MiB.
  static Result<Bytes> zstd_decompress(ByteView frame);
  // The LZ4 payload of a block (u32le length, LZ4 block).
  static Result<Bytes> lz4_decompress(ByteView payload);

  // Rewrites the check value of a whole block in place after its payload was
  // patched, and returns it; nothing for blocks without a check value or too
  // short to hold one.
  static std::optional<uint32_t> update_check_value(Bytes& block);
};

// Exactly 8 (or 4) bytes, big-endian.
Result<uint64_t> deserialize_u64_value(ByteView stored);
Result<uint32_t> deserialize_u32_value(ByteView stored);

// id as LEB128, then, when link_tag is not 0xFFFF: 0x00, the tag's low byte,
// the link as 8 bytes big-endian.
Bytes serialize_leb_id_with_link(uint64_t id, uint16_t link_tag, uint64_t link);

// The metadata container: a form 1 block whose payload starts with version 1,
// a kind of at most 7 and a LEB128 length within the payload.
struct VersionedBytes {
  Bytes content;         // the whole payload, header included
  uint32_t stored_len;   // the stored block's length, capped at u32 max
  uint32_t check;
};
Result<VersionedBytes> deserialize_versioned_bytes(ByteView stored);

}  // namespace v1::store
