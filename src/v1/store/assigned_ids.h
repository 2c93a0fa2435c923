// What a commit assigned: new document ids by slot, one change id per
// changed (account, change-log collection) pair, and the results that
// operations report back. Created empty by the commit, filled chunk by chunk
// and returned to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v1/store/bytes.h"

namespace v1::store {

// One fix-up of a value whose bytes name ids assigned at commit.
//   kind 0: ids[slot] as 4 bytes big-endian at offset
//   kind 1: ids[slot] + addend as 4 bytes little-endian at offset, then the
//           stored value block's check value is recomputed
//   kind 2: change_id as 8 bytes big-endian at offset
struct Patch {
  uint32_t kind = 0;
  uint32_t slot = 0;
  uint32_t addend = 0;
  uint32_t offset = 0;
  friend bool operator==(const Patch&, const Patch&) = default;
};

struct ChangeIdEntry {
  uint32_t account_id = 0;
  uint8_t collection = 0;
  uint64_t change_id = 0;
  friend bool operator==(const ChangeIdEntry&, const ChangeIdEntry&) = default;
};

inline constexpr uint32_t kUnassignedId = 0xFFFFFFFF;

struct AssignedIds {
  std::vector<uint32_t> ids;                // by slot; kUnassignedId when not filled
  std::vector<ChangeIdEntry> change_ids;
  uint64_t change_id = 0;                   // of the currently selected pair
  std::optional<int64_t> last_counter;      // the last AddAndGet result
  std::optional<uint32_t> reported;         // the last number a SetAtCommit value reported

  // Slots first .. first + count - 1 receive counter - count + 1 .. counter
  // (32-bit arithmetic); the table grows with kUnassignedId as needed.
  void assign_range(uint32_t first, uint32_t count, uint32_t counter);

  // Applies `patches` to `buffer` in order. REQUIRES: every patch lies inside
  // the buffer and names a filled slot (a programming error otherwise).
  void resolve_placeholders(const std::vector<Patch>& patches, Bytes& buffer) const;

  // The id in `slot`. REQUIRES: slot < ids.size().
  uint32_t id_at(uint32_t slot) const;

  // The latest change id of (account, collection), when one was assigned.
  std::optional<uint64_t> change_id_of(uint32_t account_id, uint8_t collection) const;

  // The state a retried chunk write rolls back to.
  struct Checkpoint {
    std::size_t change_ids = 0;
    std::size_t ids = 0;
    std::optional<int64_t> last_counter;
    std::optional<uint32_t> reported;
  };
  Checkpoint checkpoint() const { return {change_ids.size(), ids.size(), last_counter, reported}; }
  void restore(const Checkpoint& cp);
};

}  // namespace v1::store
