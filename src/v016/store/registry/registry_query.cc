// The scans of registry queries over the index entries of one kind:
//
//   Index key   (subspace 'b') := kind:u16 property:u16 value id:u64
//   Unique key  (subspace 'g') := kind:u16 property:u16 value -> kind:u16 id:u64
//   IdMarker    (subspace 'b') := FF FF kind:u16 id:u64
//
// P is the index prefix kind:u16 property:u16, P' the prefix of the next
// property; Z and F are eight 0x00 and eight 0xFF bytes.
#include <algorithm>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "v016/registry/index_key.h"
#include "v016/store/key_reader.h"
#include "v016/store/registry/registry.h"
#include "v016/store/store_error.h"

namespace v016::store::registry {
namespace {

using v016::trc::Key;
using v016::trc::Value;

Bytes prefix(uint16_t kind, uint16_t property) {
  Bytes p;
  platform::codec::put_u16_be(p, kind);
  platform::codec::put_u16_be(p, property);
  return p;
}

// The prefix of the next property (the next kind after property 65535).
Bytes next_prefix(uint16_t kind, uint16_t property) {
  const uint32_t next = ((uint32_t{kind} << 16) | property) + 1;
  Bytes p;
  platform::codec::put_u32_be(p, next);
  return p;
}

Bytes concat(std::initializer_list<ByteView> parts) {
  Bytes out;
  for (ByteView p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Whether an indexed value compares with `v` as `op` asks: bytewise, the
// shorter of two values where one is a prefix of the other being smaller.
bool compares(ByteView indexed, ByteView v, QueryOperator op) {
  const auto order = std::lexicographical_compare_three_way(indexed.begin(), indexed.end(), v.begin(), v.end());
  switch (op) {
    case QueryOperator::GreaterThan:
      return order > 0;
    case QueryOperator::GreaterEqualThan:
      return order >= 0;
    case QueryOperator::LowerThan:
      return order < 0;
    case QueryOperator::LowerEqualThan:
      return order <= 0;
    default:
      return order == 0;
  }
}

bool starts_with(ByteView key, ByteView p) { return key.size() >= p.size() && std::equal(p.begin(), p.end(), key.begin()); }

IterateParams scan(uint8_t subspace, Bytes begin, Bytes end) {
  return IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(begin)}},
                              ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(end)}});
}

// The ids of a query without filters, read from the kind's IdMarker keys
// with its paging applied inside the scan.
Result<void> list_ids(const Store& store, const RegistryQuery& q, QueryCollector& collector) {
  uint64_t begin = 0;
  uint64_t skip = 0;
  if (const auto* anchor = std::get_if<RegistryQuery::Anchor>(&q.paging)) {
    if (anchor->id == UINT64_MAX) return {};  // nothing follows the largest id
    begin = anchor->id + 1;
  } else if (const auto* offset = std::get_if<RegistryQuery::Offset>(&q.paging)) {
    skip = offset->n;
  }
  Bytes from = {0xFF, 0xFF};
  platform::codec::put_u16_be(from, q.kind);
  Bytes to = from;
  platform::codec::put_u64_be(from, begin);
  to.insert(to.end(), 8, 0xFF);
  auto r = store.iterate(scan('b', std::move(from), std::move(to)).keys_only(),
                         Registry::query_ids_callback(skip, q.limit, collector.ids));
  return caused_by(std::move(r), TW_TRC_LOCATION);
}

}  // namespace

IterateCallback Registry::query_ids_callback(uint64_t& skip, std::optional<uint64_t> limit, std::vector<uint64_t>& out) {
  return [&skip, limit, &out](ByteView key, ByteView) -> Result<bool> {
    if (skip > 0) {
      --skip;
      return true;
    }
    auto id = deserialize_be_u64(key, 4);
    if (!id) return std::unexpected(std::move(id.error()));
    out.push_back(*id);
    return !(limit && out.size() >= *limit);
  };
}

IterateCallback Registry::query_index_closure(uint16_t kind, uint16_t property, QueryOperator op, ByteView value,
                                              QueryCollector& collector) {
  return [p = prefix(kind, property), op, value, &collector](ByteView key, ByteView) -> Result<bool> {
    if (!starts_with(key, p)) return false;
    if (key.size() < 12) {
      return std::unexpected(Error(v016::trc::StoreEvent::DataCorruption)
                                 .ctx(Key::Key, Value::from_bytes(key))
                                 .caused_by(TW_TRC_LOCATION));
    }
    if (!compares(key.subspan(4, key.size() - 12), value, op)) return true;
    return collector.accept(*deserialize_be_u64(key, key.size() - 8));
  };
}

IterateCallback Registry::query_unique_closure(uint16_t kind, uint16_t property, QueryOperator op, ByteView value,
                                               QueryCollector& collector) {
  return [p = prefix(kind, property), op, value, &collector](ByteView key, ByteView stored) -> Result<bool> {
    if (!starts_with(key, p)) return false;
    if (!compares(key.subspan(4), value, op)) return true;
    auto id = deserialize_be_u64(stored, 2);
    if (!id) return std::unexpected(std::move(id.error()));
    return collector.accept(*id);
  };
}

Result<void> Registry::query_index(uint16_t kind, uint16_t property, QueryOperator op, ByteView value,
                                   QueryCollector& collector) const {
  const Bytes p = prefix(kind, property);
  const Bytes zeros(8, 0x00), ones(8, 0xFF);
  Bytes begin, end;
  switch (op) {
    case QueryOperator::GreaterThan:
    case QueryOperator::GreaterEqualThan:
      begin = concat({p, value, zeros});
      end = concat({next_prefix(kind, property), ones});
      break;
    case QueryOperator::LowerThan:
      begin = concat({p, zeros});
      end = concat({p, value, zeros});
      break;
    case QueryOperator::LowerEqualThan:
      begin = concat({p, zeros});
      end = concat({p, value, ones});
      break;
    default:
      begin = concat({p, value, zeros});
      end = concat({p, value, ones});
      break;
  }
  auto r = store_.iterate(scan('b', std::move(begin), std::move(end)).keys_only(),
                          query_index_closure(kind, property, op, value, collector));
  if (!r) return caused_by(std::move(r), TW_TRC_LOCATION);
  std::sort(collector.ids.begin(), collector.ids.end());
  return {};
}

Result<void> Registry::query_unique(uint16_t kind, uint16_t property, QueryOperator op, ByteView value,
                                    QueryCollector& collector) const {
  const Bytes p = prefix(kind, property);
  Bytes begin, end;
  switch (op) {
    case QueryOperator::GreaterThan:
    case QueryOperator::GreaterEqualThan:
      begin = concat({p, value});
      end = next_prefix(kind, property);
      break;
    case QueryOperator::LowerThan:
    case QueryOperator::LowerEqualThan:
      begin = p;
      end = concat({p, value});
      break;
    default:
      begin = concat({p, value});
      end = begin;
      break;
  }
  auto r = store_.iterate(scan('g', std::move(begin), std::move(end)),
                          query_unique_closure(kind, property, op, value, collector));
  if (!r) return caused_by(std::move(r), TW_TRC_LOCATION);
  std::sort(collector.ids.begin(), collector.ids.end());
  return {};
}

namespace {

// A TextMatch filter: every word of two bytes or more, in lower case, looked
// up with Equal; the results intersected, ending at the first empty one.
Result<std::vector<uint64_t>> text_match(const Registry& registry, const RegistryQuery& q, const QueryFilter& filter) {
  v016::registry::IndexKeys words;
  v016::registry::index_text_words(
      words, v016::registry::Property(filter.property),
      std::string_view(reinterpret_cast<const char*>(filter.value.bytes.data()), filter.value.bytes.size()));
  std::optional<std::vector<uint64_t>> result;
  for (const auto& key : words) {
    const std::string word = key.first.to_bytes();
    QueryCollector c = QueryCollector::make(q);
    const Bytes bytes(word.begin(), word.end());
    if (auto r = registry.query_index(q.kind, filter.property, QueryOperator::Equal, bytes, c); !r) {
      return std::unexpected(std::move(r.error()));
    }
    if (!result) {
      result = std::move(c.ids);
    } else {
      registry::intersect_ids(*result, c.ids);
    }
    if (result->empty()) break;
  }
  return result.value_or(std::vector<uint64_t>{});
}

}  // namespace

Result<std::vector<uint64_t>> Registry::query(const RegistryQuery& q) const {
  QueryCollector acc = QueryCollector::make(q);
  if (q.filters.empty()) {
    if (auto r = list_ids(store_, q, acc); !r) return std::unexpected(std::move(r.error()));
    return std::move(acc.ids);
  }
  for (const QueryFilter& filter : q.filters) {
    QueryCollector c = QueryCollector::make(q);
    if (filter.op == QueryOperator::TextMatch) {
      if (filter.value.kind != QueryValue::Kind::Text) {
        return std::unexpected(Error(v016::trc::RegistryEvent::NotSupported)
                                   .ctx(Key::Details, Value::fixed("TextMatch operator only supports string values")));
      }
      auto ids = text_match(*this, q, filter);
      if (!ids) return std::unexpected(std::move(ids.error()));
      c.ids = std::move(*ids);
    } else {
      const Bytes v = filter.value.encode();
      auto r = filter.unique ? query_unique(q.kind, filter.property, filter.op, v, c)
                             : query_index(q.kind, filter.property, filter.op, v, c);
      if (!r) return std::unexpected(std::move(r.error()));
    }
    if (acc.ids.empty()) {
      acc = std::move(c);
    } else {
      registry::intersect_ids(acc.ids, c.ids);
    }
    if (acc.ids.empty()) break;
  }
  const bool paging = q.limit || std::holds_alternative<RegistryQuery::Offset>(q.paging) ||
                      std::holds_alternative<RegistryQuery::Anchor>(q.paging);
  if (acc.unpaged && !acc.ids.empty() && paging) {
    std::vector<uint64_t> all = std::move(acc.ids);
    acc.ids.clear();
    acc.unpaged = false;
    for (uint64_t id : all) {
      if (!acc.accept(id)) break;
    }
  }
  return std::move(acc.ids);
}

}  // namespace v016::store::registry
