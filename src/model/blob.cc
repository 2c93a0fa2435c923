#include "model/blob.h"

#include "platform/codec/hex.h"

namespace model {

Bytes make_bytes(std::vector<uint8_t> bytes) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

std::string blob_hash_hex(const BlobHash& hash) { return platform::codec::hex_lower(hash); }

}  // namespace model
