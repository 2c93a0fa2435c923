// ValueCondition: a condition on the current value of a key, checked inside
// a write transaction before the operations after it. Both versions' write
// batches evaluate their assertions with it. Only Absent holds for a missing
// key.
//
//   LastU32 / LastU64  the value ends in the number, big-endian
//   Hash               XXH3-64 (seed 0) of the whole value equals the number
//   ArchiveCheck       a stored value block's check value equals the number:
//                      WithNumber reads bytes len-13..len-10 (needs 13 bytes),
//                      Plain reads len-5..len-2 (needs 5), NoCheck never holds
//   Exists / Absent
#pragma once

#include <cstdint>

#include "generic/store/bytes.h"

namespace generic::store {

struct ValueCondition {
  enum class Kind : uint8_t { LastU32, LastU64, Hash, ArchiveCheck, Exists, Absent };
  enum class ArchiveForm : uint8_t { WithNumber, Plain, NoCheck };
  Kind kind = Kind::Exists;
  uint64_t number = 0;
  ArchiveForm form = ArchiveForm::Plain;

  static ValueCondition last_u32(uint32_t n) { return {Kind::LastU32, n, {}}; }
  static ValueCondition last_u64(uint64_t n) { return {Kind::LastU64, n, {}}; }
  static ValueCondition hash(uint64_t h) { return {Kind::Hash, h, {}}; }
  static ValueCondition archive_check(uint32_t c, ArchiveForm f) { return {Kind::ArchiveCheck, c, f}; }
  static ValueCondition exists() { return {Kind::Exists, 0, {}}; }
  static ValueCondition absent() { return {Kind::Absent, 0, {}}; }

  // Whether the condition holds for the stored bytes of an existing key.
  bool matches(ByteView value) const;
  friend bool operator==(const ValueCondition&, const ValueCondition&) = default;
};

}  // namespace generic::store
