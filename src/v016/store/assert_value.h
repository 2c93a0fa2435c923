// AssertValue: the condition of a write batch's assertion on the value
// stored under a key. Evaluated against the stored bytes v (n bytes):
//
//   Archive Versioned  n >= 13 and v[n-13..n-9] (big-endian) = check value
//   Archive Hashed     n >= 5 and v[n-5..n-1] = check value
//   Archive Unversioned never
//   U32 / U64          v ends in the number, big-endian
//   Hash               XXH3-64 (seed 0) of v = the number
//   Some / None        a value exists / none does
//
// When no value is stored only None holds. The evaluation is the one the
// version 1 store uses.
#pragma once

#include <cstdint>
#include <optional>

#include "v016/store/archive.h"
#include "v016/store/bytes.h"

namespace v016::store {

struct AssertValue {
  enum class Kind : uint8_t { Archive, U32, U64, Hash, Some, None };
  Kind kind = Kind::Some;
  ArchiveVersion archive;  // Archive
  uint64_t number = 0;     // U32, U64, Hash

  static AssertValue of_archive(ArchiveVersion v) { return {Kind::Archive, v, 0}; }
  static AssertValue u32(uint32_t n) { return {Kind::U32, {}, n}; }
  static AssertValue u64(uint64_t n) { return {Kind::U64, {}, n}; }
  static AssertValue hash(uint64_t h) { return {Kind::Hash, {}, h}; }
  static AssertValue some() { return {Kind::Some, {}, 0}; }
  static AssertValue none() { return {Kind::None, {}, 0}; }

  // Whether the condition holds for the stored value (none when absent).
  bool matches(std::optional<ByteView> stored) const;
  friend bool operator==(const AssertValue&, const AssertValue&) = default;
};

}  // namespace v016::store
