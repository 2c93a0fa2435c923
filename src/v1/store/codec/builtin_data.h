// Data of our own that the version 1 store's formats depend on: the blob key
// label.
#pragma once

#include <string_view>

namespace v1::store::codec::blob_codec {

// The HKDF salt of every blob encryption key: a fixed 16-byte ASCII label.
// Blobs encrypted under another label cannot be read back.
inline constexpr std::string_view kBlobKeyLabel = "tarnwick-blobkey";
static_assert(kBlobKeyLabel.size() == 16);

}  // namespace v1::store::codec::blob_codec
