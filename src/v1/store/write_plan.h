// Read planning of the SQL batch writers. Before a MySQL or PostgreSQL back
// end applies a chunk it reads, inside its transaction, the current values
// of exactly the keys that merges and assertions look at. An assertion that
// the key is absent on a document created by this chunk needs no read when
// the chunk itself sets that key next (the skip rule).
//
// Keys are planned with their subspace byte first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "v1/store/backend.h"

namespace v1::store {

// Whether operation `position` of `ops` (an assertion) satisfies the skip
// rule, given that the new-document flag is set and its key is `key`
// (subspace byte first). Selectors are those in force at `position`.
bool skip_rule_holds(std::span<const Operation> ops, std::size_t position, const ValueClass& cls,
                     uint32_t account, uint8_t collection, uint32_t document);

namespace mysql {

struct ReadPlanEntry {
  std::size_t begin = 0;  // the key's bytes in ReadPlan::keys
  std::size_t end = 0;
  std::size_t position = 0;  // the last operation that needs the key
  bool must_read = true;
  uint8_t subspace = 0;
};

struct ReadPlan {
  Bytes keys;
  std::vector<ReadPlanEntry> entries;
  ByteView key(const ReadPlanEntry& e) const { return ByteView(keys).subspan(e.begin, e.end - e.begin); }
  bool needs_reads() const;
};

// One walk over the chunk; entries sorted by key and merged per key.
// REQUIRES: every assigned document slot the chunk selects is filled.
ReadPlan plan_reads(const BatchChunk& chunk, AssignedIds& ids, Bytes& key_buffer, bool forbid_skip);

// The key of an index entry without the subspace byte:
// account:4 collection:1 field:1 value document:4.
Bytes serialize_index_key(uint32_t account_id, uint8_t collection, uint8_t field, ByteView value,
                          uint32_t document_id, bool with_subspace = false);

}  // namespace mysql

namespace postgres {

struct ReadPending {};
struct ReadAbsent {};
struct ReadRow {
  Row row;
};
struct EarlierWrite {
  std::size_t position = 0;  // in the commit's list of written values
};
using ReadSlot = std::variant<ReadPending, ReadAbsent, ReadRow, EarlierWrite>;

struct WriterState {
  std::vector<ReadSlot> slots;
  std::unordered_map<std::string, std::size_t> planned;  // key (subspace first) -> slot
  std::vector<std::size_t> skip_list;                     // operations the skip rule covers
  std::vector<Bytes> planned_keys;                        // by slot
};

// Mode 0: pass 1 with the skip rule; mode 1: pass 1 without it; mode 2:
// pass 2 over the operations on new documents, after their ids are
// assigned. Returns the number of operations pass 1 deferred.
std::size_t plan_reads(WriterState& state, const BatchChunk& chunk, AssignedIds& ids, Bytes& key_buffer, int mode);

// The value a merge or assertion sees through slot `slot`. REQUIRES: slot is
// inside the slot list.
Result<std::optional<Bytes>> current_value(const std::vector<ReadSlot>& slots, std::size_t slot,
                                           const std::vector<std::optional<Bytes>>& written);

struct Statement {
  bool multi = false;
  std::size_t kind = 0;   // position in the kind table
  std::size_t begin = 0;  // single: parameter bytes; multi: positions in the key range list
  std::size_t end = 0;
};
using KindTable = std::vector<std::pair<uint8_t, uint8_t>>;  // (subspace, kind code)

inline constexpr uint8_t kSingleKey = 4;
inline constexpr uint8_t kMultiKey = 5;

// Appends `key` (subspace byte first) as a statement, folding runs of 16
// single-key statements of one table into multi-key statements of up to 1000
// keys.
void push_key_statement(std::vector<Statement>& statements, Bytes& params,
                        std::vector<std::pair<std::size_t, std::size_t>>& key_ranges, KindTable& kinds,
                        uint8_t subspace, ByteView key);

}  // namespace postgres
}  // namespace v1::store
