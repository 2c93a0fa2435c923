// Blob names and contents as the source and target interfaces pass them.
//
// A blob is named by its 32-byte content hash. Its contents travel as an
// immutable shared buffer, so that clones handed to a target write, a
// retained copy and a caller share one memory block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

using BlobHash = std::array<uint8_t, 32>;
using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// A blob an object refers to: its hash and its size in bytes.
struct BlobRef {
  BlobHash hash{};
  uint64_t size = 0;
  friend bool operator==(const BlobRef&, const BlobRef&) = default;
};

// Wraps `bytes` into a shared immutable buffer.
Bytes make_bytes(std::vector<uint8_t> bytes);

// The hash as 64 lowercase hexadecimal digits, two per byte in byte order.
std::string blob_hash_hex(const BlobHash& hash);

}  // namespace model
