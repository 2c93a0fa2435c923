// The documents of one collection that a run of change-log rows touched,
// each with the first and the last kind of change recorded for it.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>

namespace model {

enum class ChangeKind : uint8_t { Inserted = 0, Updated = 1, Deleted = 2 };

struct ChangedIds {
  struct Kinds {
    ChangeKind first;
    ChangeKind last;
    friend bool operator==(const Kinds&, const Kinds&) = default;
  };
  std::unordered_map<uint32_t, Kinds> ids;

  // Records `kind` for the document id in the low 32 bits of each value, in
  // order: a known id gets a new last kind, a new id gets `kind` as both.
  void merge(std::span<const uint64_t> values, ChangeKind kind);
};

}  // namespace model
