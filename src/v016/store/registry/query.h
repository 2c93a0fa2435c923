// The vocabulary of registry queries (Registry::query): the filters over the
// index entries of registry objects, paging by offset or anchor with an
// optional limit, and the collector of matching ids.
//
//   Index key   (subspace 'b') := kind:u16 property:u16 value id:u64
//   Unique key  (subspace 'g') := kind:u16 property:u16 value -> kind:u16 id:u64
//   IdMarker    (subspace 'b') := FF FF kind:u16 id:u64
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v016/store/store.h"

namespace v016::store::registry {

enum class QueryOperator : uint8_t {
  Equal = 0,
  GreaterThan = 1,
  GreaterEqualThan = 2,
  LowerThan = 3,
  LowerEqualThan = 4,
  TextMatch = 5,
};

struct QueryValue {
  enum class Kind : uint8_t { Text = 0, Bytes = 1, U64 = 2, U16 = 3, Byte = 4 };
  Kind kind = Kind::Text;
  store::Bytes bytes;   // Text, Bytes
  uint64_t number = 0;  // U64, U16, Byte

  static QueryValue text(std::string_view t) { return {Kind::Text, store::Bytes(t.begin(), t.end()), 0}; }
  static QueryValue of_bytes(store::Bytes b) { return {Kind::Bytes, std::move(b), 0}; }
  static QueryValue u64(uint64_t n) { return {Kind::U64, {}, n}; }
  static QueryValue u16(uint16_t n) { return {Kind::U16, {}, n}; }
  static QueryValue byte(uint8_t n) { return {Kind::Byte, {}, n}; }

  // The bytes compared with indexed values: the text or bytes, 8 or 2 bytes
  // big-endian, or the byte.
  store::Bytes encode() const;
};

struct QueryFilter {
  uint16_t property;
  QueryOperator op;
  QueryValue value;
  bool unique = false;  // the property has a per-kind unique index
};

struct RegistryQuery {
  struct Offset {
    uint64_t n;
  };
  struct Anchor {
    uint64_t id;
  };
  uint16_t kind;
  std::vector<QueryFilter> filters;
  std::optional<uint64_t> limit;
  std::variant<std::monostate, Offset, Anchor> paging;
};

// The accumulator of matching ids. Unpaged collectors keep every match and
// leave paging to the end of the query.
struct QueryCollector {
  bool anchor_pending = false;
  uint64_t anchor = 0;
  std::optional<uint64_t> limit;
  std::vector<uint64_t> ids;
  uint64_t offset = 0;
  bool unpaged = false;

  static QueryCollector make(const RegistryQuery& query);
  // The accept rule for one matching id; false when the scan may stop.
  bool accept(uint64_t id);
};

// Keeps in `a` the ids that also occur in `b` (both sorted ascending), one
// copy for each copy that `b` also holds.
void intersect_ids(std::vector<uint64_t>& a, const std::vector<uint64_t>& b);

}  // namespace v016::store::registry
