// ChangeMap: the changes of one collection gathered from change-log rows,
// one entry per document (the low 32 bits of an id) holding the first and
// the last kind of change recorded for it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace source_v016 {

enum class ChangeKind : uint8_t { Inserted = 0, Updated = 1, Deleted = 2 };

struct ChangeKinds {
  ChangeKind first;
  ChangeKind last;
  friend bool operator==(const ChangeKinds&, const ChangeKinds&) = default;
};

class ChangeMap {
 public:
  // Records each id in list order: a new document gets (kind, kind), a known
  // one keeps its first kind and takes `kind` as its last.
  void record(const std::vector<uint64_t>& ids, ChangeKind kind);

  const std::unordered_map<uint32_t, ChangeKinds>& entries() const { return entries_; }

 private:
  std::unordered_map<uint32_t, ChangeKinds> entries_;
};

}  // namespace source_v016
