// Blob contents that the blob copy of a batch handed back, kept for the
// target's write of that batch: a target that converts e-mails and Sieve
// scripts takes their messages and texts from here by hash instead of
// reading the blob again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/blob.h"

namespace model {

class KeptBlobs {
 public:
  KeptBlobs() = default;
  // Sorts the pairs by hash (byte order) and keeps the first of each hash.
  explicit KeptBlobs(std::vector<std::pair<BlobHash, Bytes>> pairs);

  // The contents of the hash, or null when they were not kept.
  const Bytes* find(const BlobHash& hash) const;

  // Sorted by hash, one per hash.
  const std::vector<std::pair<BlobHash, Bytes>>& entries() const { return entries_; }
  // The byte length of every kept content, summed (saturating).
  uint64_t total_bytes() const { return total_bytes_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<BlobHash, Bytes>> entries_;
  uint64_t total_bytes_ = 0;
};

}  // namespace model
