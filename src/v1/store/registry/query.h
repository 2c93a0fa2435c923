// Registry queries: the ids of the objects of one kind that satisfy every
// filter, read from the registry's index keys only (no record is decoded),
// ordered by id and optionally paged.
//
//   kind membership  'b'  0xFF 0xFF kind:u16 id:u64
//   property index   'b'  kind:u16 property:u16 value id:u64
//   unique index     'g'  kind:u16 property:u16 value   -> kind:u16 id:u64
//
// Value bytes by filter value: Text its bytes (followed by 0x00 in the
// property index), Bytes its bytes, U64/U16/U8 big-endian.
//
// The result set is a parameter: IdList (64-bit ids in a list) or IdBitmap
// (the low 32 bits of each id in an ordered set).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "v1/registry/object_type.h"
#include "v1/registry/property.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {

enum class FilterOp : uint8_t {
  Equal = 0,
  GreaterThan = 1,
  GreaterEqual = 2,
  LessThan = 3,
  LessEqual = 4,
  TextMatch = 5,
};
enum class QuerySort : uint8_t { None = 0, Ascending = 1, Descending = 2 };

struct FilterValue {
  enum class Tag : uint8_t { Text = 0, Bytes = 1, U64 = 2, U16 = 3, U8 = 4 };
  Tag tag = Tag::U64;
  std::string bytes;  // Text, Bytes
  uint64_t number = 0;

  static FilterValue text(std::string t) { return {Tag::Text, std::move(t), 0}; }
  static FilterValue raw(std::string b) { return {Tag::Bytes, std::move(b), 0}; }
  static FilterValue u64(uint64_t n) { return {Tag::U64, {}, n}; }
  static FilterValue u16(uint16_t n) { return {Tag::U16, {}, n}; }
  static FilterValue u8(uint8_t n) { return {Tag::U8, {}, n}; }

  // The value's bytes in the property index (unique = false) or in the
  // unique-value index (unique = true).
  Bytes key_bytes(bool unique) const;
};

struct RegistryFilter {
  FilterValue value;
  v1::registry::Property property{0};
  bool unique = false;
  FilterOp op = FilterOp::Equal;
};

struct QueryPaging {
  enum class Kind : uint8_t { Offset = 0, Anchor = 1, None = 2 };
  Kind kind = Kind::None;
  uint64_t value = 0;  // the offset or the anchor's id
  static QueryPaging offset(uint64_t n) { return {Kind::Offset, n}; }
  static QueryPaging anchor(uint64_t id) { return {Kind::Anchor, id}; }
};

struct RegistryQuery {
  std::optional<uint64_t> limit;
  QueryPaging paging;
  std::vector<RegistryFilter> filters;
  v1::registry::ObjectType kind{0};
  QuerySort sort = QuerySort::None;
};

// An ascending list of 64-bit ids (in scan order until sorted).
struct IdList {
  std::vector<uint64_t> ids;
  void add(uint64_t id) { ids.push_back(id); }
  std::size_t count() const { return ids.size(); }
  bool empty() const { return ids.empty(); }
  void intersect(const IdList& other);
  std::vector<uint64_t> take(bool descending);
};

// The low 32 bits of each id, held once each, always ordered.
struct IdBitmap {
  std::set<uint32_t> ids;
  void add(uint64_t id) { ids.insert(static_cast<uint32_t>(id)); }
  std::size_t count() const { return ids.size(); }
  bool empty() const { return ids.empty(); }
  void intersect(const IdBitmap& other);
  std::vector<uint64_t> take(bool descending);
};

template <class Set>
struct QueryResult {
  std::optional<uint64_t> position;
  Set ids;
};

// Takes the ids one scan finds, pages them while the scan runs when the scan
// order allows it, and pages the rest at the end.
template <class Set>
class QueryCollector {
 public:
  explicit QueryCollector(const RegistryQuery& query);

  // Whether the scan goes on.
  bool accept(uint64_t id);
  QueryResult<Set> finish() &&;

  // Scan direction and row limit for a scan with this no-row-limit flag.
  bool ascending() const { return collect_all_ || sort_ != QuerySort::Descending; }
  std::optional<std::size_t> row_limit(bool no_row_limit) const;
  // Sorts a list after an index scan (nothing for a bitmap).
  void sort_after_scan();

  Set& ids() { return ids_; }
  const Set& ids() const { return ids_; }

 private:
  bool anchor_pending_ = false;
  uint64_t anchor_ = 0;
  std::optional<uint64_t> limit_;
  QueryPaging paging_;
  Set ids_;
  uint64_t offset_remaining_ = 0;
  uint64_t position_ = 0;
  bool collect_all_ = false;
  QuerySort sort_ = QuerySort::None;
};

extern template class QueryCollector<IdList>;
extern template class QueryCollector<IdBitmap>;

// kind:u16 property:u16 value [id:u64]
Bytes index_key(uint16_t kind, uint16_t property, ByteView value, std::optional<uint64_t> id);

// One property-index scan of `op` against `value` into `collector`.
template <class Set>
Result<void> property_index_scan(const Store& store, QueryCollector<Set>& collector, v1::registry::Property property,
                                 v1::registry::ObjectType kind, FilterOp op, ByteView value, bool no_row_limit);

// Evaluates `query` over the store's index keys.
template <class Set>
Result<QueryResult<Set>> run_query(const Store& store, RegistryQuery query);

}  // namespace v1::store::registry

namespace v1::store::registry {
template <class Set>
Result<registry::QueryResult<Set>> Registry::query(registry::RegistryQuery query) const {
  return registry::run_query<Set>(store(), std::move(query));
}
}  // namespace v1::store::registry
