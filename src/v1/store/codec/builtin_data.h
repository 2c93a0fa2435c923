// Data of our own that the version 1 store's formats depend on, kept in one
// place: the six built-in zstd dictionaries and the blob key label.
//
// The six zstd dictionaries built into the program, in slot order (slot 0 is
// dictionary 1). Each is a standard zstd dictionary with its own non-zero
// identifier. Their content is ours: data compressed against other
// dictionaries cannot be read back.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace v1::store::codec::compress {

struct DictionaryInfo {
  std::span<const uint8_t> bytes;
  int level;
};

// The six dictionaries with their compression levels.
const std::array<DictionaryInfo, 6>& builtin_dictionaries();

}  // namespace v1::store::codec::compress

namespace v1::store::codec::blob_codec {

// The HKDF salt of every blob encryption key: a fixed 16-byte ASCII label.
// Blobs encrypted under another label cannot be read back.
inline constexpr std::string_view kBlobKeyLabel = "tarnwick-blobkey";
static_assert(kBlobKeyLabel.size() == 16);

}  // namespace v1::store::codec::blob_codec
