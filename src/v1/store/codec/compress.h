// The zstd layer of the version 1 store, shared by stored value blocks and
// blobs: dictionary slots, frame parameters and the size limits of
// decompression.
//
// Compression slots: 0..5 name the server's built-in dictionaries, 255 is no
// dictionary. The content of the built-in dictionaries is not known to this
// program, and a frame compressed against any other dictionary cannot be read
// by a version 1 server, so every slot writes a frame without a dictionary,
// which every reader decodes. Every frame carries its content size and
// checksum.
// Decompression slots: 0 is no dictionary, the only slot loaded; a frame
// that names a dictionary is refused as "unknown compression dictionary {id}".
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "v1/store/bytes.h"

namespace v1::store::codec::compress {

inline constexpr uint8_t kNoDictionary = 255;

// One frame of `input` compressed through `slot`, with at least `spare` bytes
// of capacity free after it for the caller's trailer. The error is the
// library's error name. The frame never names a dictionary.
// REQUIRES: slot is 0..5 or 255 (else the process stops).
std::expected<Bytes, std::string> zstd_compress(uint8_t slot, ByteView input, std::size_t spare);

// Decompresses one frame into `out` (cleared first), refusing a declared
// content size above `limit`. The error is one of the texts of the checks
// below or the library's error name.
std::expected<void, std::string> zstd_decompress(ByteView frame, Bytes& out, uint64_t limit);

// The decompression slot of the frame's dictionary; fails with
// "unknown compression dictionary {id}".
std::expected<uint8_t, std::string> dictionary_slot_of_frame(ByteView frame);

// The frame's declared content size, refusing a malformed header, a frame
// without a declared size and a size above `limit`.
std::expected<uint64_t, std::string> check_content_size(ByteView frame, uint64_t limit);

// Decompresses `frame` through decompression slot `slot` into at most
// `capacity` bytes. Fails with "unknown decompression slot {}" for any slot
// but 0.
std::expected<Bytes, std::string> decompress_with_slot(ByteView frame, uint8_t slot, uint64_t capacity);

}  // namespace v1::store::codec::compress
