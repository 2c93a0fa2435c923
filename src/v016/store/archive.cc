#include "v016/store/archive.h"

#include <fmt/format.h>

#include <algorithm>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/compress/lz4.h"
#include "platform/hash/xxh3.h"

namespace v016::store {
namespace {

using platform::codec::decode_fixed_be;
using platform::codec::decode_fixed_le;
using v016::trc::Key;
using v016::trc::StoreEvent;
using v016::trc::Value;

Error integrity_error(ByteView stored, std::string_view location) {
  return Error(StoreEvent::DataCorruption)
      .details("Archive integrity compromised")
      .ctx(Key::Value, Value::from_bytes(stored))
      .caused_by(location);
}

Error decompress_error(ByteView payload, std::string reason, std::string_view location) {
  return Error(StoreEvent::DecompressError)
      .ctx(Key::Value, Value::from_bytes(payload))
      .caused_by(location)
      .reason(std::move(reason));
}

// Every byte of an LZ4 block produces at most 255 bytes of output (a match
// length grows by 255 per extension byte), so a declared size above this
// bound cannot be the size of what the block holds.
constexpr std::size_t kMaxOutputPerBlockByte = 255;

// payload := size:u32le lz4_block. The result has exactly `size` bytes; a
// block that produces fewer leaves the rest zero, never uninitialised. A
// size no block of this length can produce is refused before the output is
// allocated, so a corrupt size field cannot force a large allocation.
Result<AlignedBytes> decompress(ByteView payload) {
  if (payload.size() < 4) {
    return std::unexpected(
        decompress_error(payload, platform::compress::Lz4Error::expected_another_byte().text(), TW_TRC_LOCATION));
  }
  const uint32_t size = decode_fixed_le<uint32_t>(payload.data());
  const std::size_t block_size = payload.size() - 4;
  // (An empty block fails in the decoder, which reads its first byte.)
  if (block_size > 0 && size > block_size * kMaxOutputPerBlockByte) {
    return std::unexpected(decompress_error(
        payload, fmt::format("declared size {} is more than a block of {} bytes can produce", size, block_size),
        TW_TRC_LOCATION));
  }
  auto block = platform::compress::lz4_decompress_block(payload.subspan(4), size);
  if (!block) return std::unexpected(decompress_error(payload, block.error().text(), TW_TRC_LOCATION));
  AlignedBytes out(size);
  std::copy(block->begin(), block->end(), out.data());
  return out;
}

void put_trailer(Bytes& out, std::size_t payload_start, uint8_t flags) {
  const bool versioned = flags & MARKER_VERSIONED;
  if (versioned || (flags & MARKER_HASHED)) {
    const ByteView stored(out.data() + payload_start, out.size() - payload_start);
    platform::codec::put_u32_be(out, archive_check_value(stored));
  }
  if (versioned) out.insert(out.end(), 8, 0);
  out.push_back(flags);
}

}  // namespace

uint32_t archive_check_value(ByteView bytes) { return static_cast<uint32_t>(platform::hash::xxh3_64(bytes)); }

Result<Archive> Archive::unpack(ByteView stored) {
  const std::size_t n = stored.size();
  if (n == 0 || !(stored[n - 1] & MARKER_ARCHIVED)) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
  const uint8_t marker = stored[n - 1];
  ArchiveVersion version;
  ByteView payload;
  if (marker & MARKER_VERSIONED) {
    if (n < 13) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
    payload = stored.first(n - 13);
    version = ArchiveVersion::versioned(decode_fixed_be<uint32_t>(stored.data() + n - 13),
                                        decode_fixed_be<uint64_t>(stored.data() + n - 9));
  } else if (marker & MARKER_HASHED) {
    if (n < 5) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
    payload = stored.first(n - 5);
    version = ArchiveVersion::hashed(decode_fixed_be<uint32_t>(stored.data() + n - 5));
  } else {
    payload = stored.first(n - 1);
  }
  if (version.has_check() && archive_check_value(payload) != version.check) {
    return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
  }
  if (marker & MARKER_LZ4) {
    auto bytes = decompress(payload);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return Archive{std::move(*bytes), version};
  }
  return Archive{AlignedBytes::copy_of(payload), version};
}

Bytes Archive::pack(ByteView payload, uint8_t flags) {
  flags = static_cast<uint8_t>((flags | MARKER_ARCHIVED) & ~(MARKER_LZ4 | 0x0F));
  Bytes out;
  if (payload.size() > COMPRESS_ABOVE) {
    Bytes block = platform::compress::lz4_compress_block(payload);
    if (block.size() < payload.size()) {
      out.reserve(4 + block.size() + 13);
      platform::codec::put_u32_le(out, static_cast<uint32_t>(payload.size()));
      out.insert(out.end(), block.begin(), block.end());
      put_trailer(out, 0, static_cast<uint8_t>(flags | MARKER_LZ4));
      return out;
    }
  }
  out.reserve(payload.size() + 13);
  out.insert(out.end(), payload.begin(), payload.end());
  put_trailer(out, 0, flags);
  return out;
}

Result<uint64_t> deserialize_u64_value(ByteView stored) {
  if (stored.size() != 8) return std::unexpected(Error(StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
  return decode_fixed_be<uint64_t>(stored.data());
}

Result<uint32_t> deserialize_u32_value(ByteView stored) {
  if (stored.size() != 4) return std::unexpected(Error(StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
  return decode_fixed_be<uint32_t>(stored.data());
}

}  // namespace v016::store
