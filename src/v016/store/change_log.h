// The change log of a version 0.16 store: one row per account, collection
// and change id in subspace 'l'.
//
//   key        := account:u32be collection:u8 change_id:u64be   (13 bytes)
//   change set := count:leb128 * 7, then the ids of the seven sets in the
//                 same order, each one leb128 (32- and 64-bit ids alike):
//                 container_inserted, container_updated, child_updated,
//                 container_deleted, inserted, updated, deleted
//   raw entries := part*  with  U64 = u64be | U32Pair = u32be u32be
//                                | Text = bytes 0x00
//
// A change set whose seven sets are empty is the seven bytes 00 * 7. When
// read, a number takes at most 10 bytes (of the tenth only its lowest bit
// counts, and one with bit 7 set is invalid) and bytes after the seventh
// list are ignored. This file is the change set's one codec; the source's
// reading of change-log rows (source_v016/change_log_value.h) calls it.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"

namespace v016::store {

struct ChangeLogKey {
  // The 13-byte key, in a buffer with room for 16.
  static Bytes serialize(uint64_t change_id, uint32_t account_id, uint8_t collection);
};

// The seven identifier sets of one change-log row; each holds an id once,
// in no defined order. Item ids carry a caller's prefix in the high 32 bits.
struct ChangeSet {
  std::unordered_set<uint32_t> container_inserted;
  std::unordered_set<uint32_t> container_updated;
  std::unordered_set<uint32_t> child_updated;
  std::unordered_set<uint32_t> container_deleted;
  std::unordered_set<uint64_t> inserted;
  std::unordered_set<uint64_t> updated;
  std::unordered_set<uint64_t> deleted;

  Bytes serialize() const;
  friend bool operator==(const ChangeSet&, const ChangeSet&) = default;
};

// One change set as read back: the seven id lists as stored (order and
// repeats kept; ids of 64 bits in every list).
struct DecodedChangeSet {
  std::vector<uint64_t> container_inserted;
  std::vector<uint64_t> container_updated;
  std::vector<uint64_t> child_updated;
  std::vector<uint64_t> container_deleted;
  std::vector<uint64_t> inserted;
  std::vector<uint64_t> updated;
  std::vector<uint64_t> deleted;
  friend bool operator==(const DecodedChangeSet&, const DecodedChangeSet&) = default;
};

// The change set of a value, or nothing for an invalid value. No list
// reserves room for more ids than the value has bytes.
std::optional<DecodedChangeSet> decode_change_set(ByteView value);

// One piece of a raw change-log value.
struct LogPart {
  struct U64 {
    uint64_t value;
  };
  struct U32Pair {
    uint32_t first;
    uint32_t second;
  };
  struct Text {
    Bytes bytes;
  };
  std::variant<U64, U32Pair, Text> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  LogPart(T x) : v(std::move(x)) {}  // NOLINT
};

Bytes serialize_log_parts(const std::vector<LogPart>& parts);

}  // namespace v016::store
