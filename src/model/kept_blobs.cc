#include "model/kept_blobs.h"

#include <algorithm>

namespace model {

KeptBlobs::KeptBlobs(std::vector<std::pair<BlobHash, Bytes>> pairs) : entries_(std::move(pairs)) {
  std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 entries_.end());
  for (const auto& [hash, bytes] : entries_) {
    const uint64_t len = bytes ? bytes->size() : 0;
    total_bytes_ = total_bytes_ + len < total_bytes_ ? UINT64_MAX : total_bytes_ + len;
  }
}

const Bytes* KeptBlobs::find(const BlobHash& hash) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                             [](const auto& entry, const BlobHash& h) { return entry.first < h; });
  if (it == entries_.end() || it->first != hash) return nullptr;
  return &it->second;
}

}  // namespace model
