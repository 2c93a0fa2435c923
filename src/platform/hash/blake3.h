// BLAKE3, portable implementation (no SIMD): the default hash and the
// derive-key mode, each with a 32-byte result.
//
// Input is split into 1024-byte chunks of 64-byte blocks; each chunk gives a
// chaining value, and chaining values are merged pairwise into a binary tree
// whose root is compressed with the ROOT flag.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform::hash {

using Blake3Digest = std::array<uint8_t, 32>;

// Incremental hasher. update() may be called any number of times.
class Blake3Hasher {
 public:
  // The default (unkeyed) hash.
  Blake3Hasher();
  // The key-derivation mode: `context` is a fixed, application-wide text; the
  // key material is then given through update().
  static Blake3Hasher derive_key(std::string_view context);

  void update(std::span<const uint8_t> data);
  void update(std::string_view data);
  // The 32-byte hash of everything given so far.
  Blake3Digest finalize() const;

 private:
  Blake3Hasher(const std::array<uint32_t, 8>& key, uint32_t flags);
  void push_chunk_cv(const std::array<uint32_t, 8>& cv, uint64_t total_chunks);

  std::array<uint32_t, 8> key_;
  uint32_t flags_;
  // The chunk being filled.
  std::array<uint32_t, 8> chunk_cv_;
  uint64_t chunk_counter_ = 0;
  std::array<uint8_t, 64> block_{};
  uint8_t block_len_ = 0;
  uint8_t blocks_compressed_ = 0;
  // Chaining values of completed subtrees, largest first.
  std::vector<std::array<uint32_t, 8>> cv_stack_;
};

Blake3Digest blake3(std::span<const uint8_t> data);
Blake3Digest blake3(std::string_view data);
Blake3Digest blake3_derive_key(std::string_view context, std::span<const uint8_t> material);

}  // namespace platform::hash
