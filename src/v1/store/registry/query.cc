#include "v1/store/registry/query.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "platform/codec/fixed.h"
#include "v1/registry/index/text_words.h"
#include "v1/store/intersect.h"
#include "v1/store/key_reader.h"

namespace v1::store::registry {

using v1::registry::ObjectType;
using v1::registry::Property;

namespace {

constexpr uint64_t kMaxRowLimit = 4294967295ULL;


// Every character alphabetic or numeric in the Unicode sense.
bool all_alphanumeric(std::string_view text) {
  int32_t i = 0;
  const auto n = static_cast<int32_t>(text.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, n, c);
    if (c < 0) return false;
    if (!u_hasBinaryProperty(c, UCHAR_ALPHABETIC) && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) {
      return false;
    }
  }
  return true;
}

bool collect_all_for(const RegistryQuery& q) {
  if (q.filters.empty()) return false;
  if (q.filters.size() >= 2) return true;
  const RegistryFilter& f = q.filters.front();
  if (f.op == FilterOp::Equal) return false;
  if (f.op == FilterOp::TextMatch) {
    if (f.value.tag != FilterValue::Tag::Text || f.value.bytes.empty()) return false;
    if (all_alphanumeric(f.value.bytes)) return false;
    return f.value.bytes.size() != 1;
  }
  return q.sort != QuerySort::None;
}

// The no-row-limit flag of a filter's scan.
bool no_row_limit_for(const RegistryFilter& f) {
  if (f.op != FilterOp::Equal) return true;
  switch (f.value.tag) {
    case FilterValue::Tag::U64:
    case FilterValue::Tag::U16:
    case FilterValue::Tag::U8: return false;
    case FilterValue::Tag::Text: return f.unique;
    case FilterValue::Tag::Bytes: return true;
  }
  return true;
}

int compare(ByteView a, ByteView b) {
  const auto n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool matches(FilterOp op, int c) {
  switch (op) {
    case FilterOp::Equal:
    case FilterOp::TextMatch: return c == 0;
    case FilterOp::GreaterThan: return c > 0;
    case FilterOp::GreaterEqual: return c >= 0;
    case FilterOp::LessThan: return c < 0;
    case FilterOp::LessEqual: return c <= 0;
  }
  return false;
}

template <class Set>
void merge_into(QueryCollector<Set>& main, QueryCollector<Set>&& filter) {
  if (main.ids().empty()) {
    main = std::move(filter);
  } else {
    main.ids().intersect(filter.ids());
  }
}

template <class Set>
Result<void> list_kind(const Store& store, QueryCollector<Set>& collector, ObjectType kind) {
  IterateParams p;
  p.subspace = 'b';
  p.values = false;
  p.begin = {0xFF, 0xFF};
  platform::codec::put_u16_be(p.begin, kind.id());
  p.end = p.begin;
  platform::codec::put_u64_be(p.begin, 0);
  platform::codec::put_u64_be(p.end, UINT64_MAX);
  p.ascending = collector.ascending();
  p.limit = collector.row_limit(false);
  if (p.limit && *p.limit == 0) return {};
  auto done = store.iterate(p, [&](ByteView key, ByteView) -> Result<bool> {
    auto id = deserialize_be_u64(key, 4);
    if (!id) return std::unexpected(std::move(id.error()));
    return collector.accept(*id);
  });
  if (!done) return std::unexpected(std::move(done.error()).caused_by(TW_TRC_LOCATION));
  return {};
}

struct Bound {
  Bytes bytes;
  bool included = true;
};

template <class Set>
Result<void> unique_scan(const Store& store, QueryCollector<Set>& collector, const RegistryQuery& q, std::size_t index,
                         uint64_t& consumed) {
  const RegistryFilter& f = q.filters[index];
  const Bytes v = f.value.key_bytes(true);
  std::optional<Bound> lower, upper;
  switch (f.op) {
    case FilterOp::Equal: lower = Bound{v, true}; upper = Bound{v, true}; break;
    case FilterOp::GreaterThan: lower = Bound{v, false}; break;
    case FilterOp::GreaterEqual: lower = Bound{v, true}; break;
    case FilterOp::LessThan: upper = Bound{v, false}; break;
    case FilterOp::LessEqual: upper = Bound{v, true}; break;
    case FilterOp::TextMatch: break;
  }
  if (f.op == FilterOp::GreaterThan || f.op == FilterOp::GreaterEqual) {
    for (std::size_t j = index + 1; j < q.filters.size(); ++j) {
      const RegistryFilter& g = q.filters[j];
      if (!g.unique || g.property != f.property) continue;
      if (g.value.tag != FilterValue::Tag::Text && g.value.tag != FilterValue::Tag::Bytes) continue;
      if (g.op != FilterOp::LessThan && g.op != FilterOp::LessEqual) continue;
      if (j < 64 && (consumed & (uint64_t{1} << j)) == 0) {
        upper = Bound{g.value.key_bytes(true), g.op == FilterOp::LessEqual};
        consumed |= uint64_t{1} << j;
      }
      break;
    }
  }
  if (lower && upper) {
    const int c = compare(lower->bytes, upper->bytes);
    if ((lower->included && upper->included) ? c > 0 : c >= 0) return {};
  }
  const uint16_t kind = q.kind.id();
  const uint16_t prop = f.property.id();
  IterateParams p;
  p.subspace = 'g';
  p.begin = index_key(kind, prop, lower ? ByteView(lower->bytes) : ByteView(), std::nullopt);
  p.end = upper ? index_key(kind, prop, upper->bytes, std::nullopt)
                : index_key(kind, static_cast<uint16_t>(prop + 1), {}, std::nullopt);
  p.ascending = collector.ascending();
  p.limit = collector.row_limit(no_row_limit_for(f));
  if (p.limit && *p.limit == 0) return {};
  const Bytes prefix = index_key(kind, prop, {}, std::nullopt);
  auto done = store.iterate(p, [&](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), key.begin())) return false;
    const ByteView bytes = key.subspan(prefix.size());
    if (lower) {
      const int c = compare(bytes, lower->bytes);
      if (lower->included ? c < 0 : c <= 0) return true;
    }
    if (upper) {
      const int c = compare(bytes, upper->bytes);
      if (upper->included ? c > 0 : c >= 0) return true;
    }
    auto id = deserialize_be_u64(value, 2);
    if (!id) return std::unexpected(std::move(id.error()));
    return collector.accept(*id);
  });
  if (!done) return std::unexpected(std::move(done.error()).caused_by(TW_TRC_LOCATION));
  collector.sort_after_scan();
  return {};
}

template <class Set>
Result<std::optional<QueryCollector<Set>>> text_match(const Store& store, const RegistryQuery& q,
                                                       const RegistryFilter& f) {
  if (f.value.tag != FilterValue::Tag::Text) {
    return std::unexpected(
        Error(trc::RegistryEvent::NotSupported).details("TextMatch operator only supports string values"));
  }
  v1::registry::IndexKeySet words;
  v1::registry::index_text_words(words, f.property, f.value.bytes);
  std::optional<QueryCollector<Set>> text;
  for (const auto& w : words) {
    Bytes word(w.value.data().begin(), w.value.data().end());
    word.push_back(0x00);
    QueryCollector<Set> c(q);
    auto scanned = property_index_scan(store, c, f.property, q.kind, FilterOp::Equal, word, false);
    if (!scanned) return std::unexpected(std::move(scanned.error()));
    if (!text) {
      text = std::move(c);
    } else {
      text->ids().intersect(c.ids());
    }
    if (text->ids().empty()) break;
  }
  if (!text) text.emplace(q);
  return text;
}

}  // namespace

Bytes FilterValue::key_bytes(bool unique) const {
  Bytes out;
  switch (tag) {
    case Tag::Text:
      out.assign(bytes.begin(), bytes.end());
      if (!unique) out.push_back(0x00);
      break;
    case Tag::Bytes: out.assign(bytes.begin(), bytes.end()); break;
    case Tag::U64: platform::codec::put_u64_be(out, number); break;
    case Tag::U16: platform::codec::put_u16_be(out, static_cast<uint16_t>(number)); break;
    case Tag::U8: out.push_back(static_cast<uint8_t>(number)); break;
  }
  return out;
}

void IdList::intersect(const IdList& other) { query::intersect_sorted(ids, other.ids); }

std::vector<uint64_t> IdList::take(bool descending) {
  std::vector<uint64_t> out = std::move(ids);
  ids.clear();
  std::sort(out.begin(), out.end());
  if (descending) std::reverse(out.begin(), out.end());
  return out;
}

void IdBitmap::intersect(const IdBitmap& other) {
  std::erase_if(ids, [&](uint32_t id) { return !other.ids.contains(id); });
}

std::vector<uint64_t> IdBitmap::take(bool descending) {
  std::vector<uint64_t> out(ids.begin(), ids.end());
  ids.clear();
  if (descending) std::reverse(out.begin(), out.end());
  return out;
}

template <class Set>
QueryCollector<Set>::QueryCollector(const RegistryQuery& q)
    : anchor_pending_(q.paging.kind == QueryPaging::Kind::Anchor),
      anchor_(q.paging.value),
      limit_(q.limit),
      paging_(q.paging),
      offset_remaining_(q.paging.kind == QueryPaging::Kind::Offset ? q.paging.value : 0),
      collect_all_(collect_all_for(q)),
      sort_(q.sort) {}

template <class Set>
bool QueryCollector<Set>::accept(uint64_t id) {
  if (collect_all_) {
    ids_.add(id);
    return true;
  }
  if (offset_remaining_ > 0) {
    --offset_remaining_;
    return true;
  }
  if (anchor_pending_) {
    if (id != anchor_) {
      ++position_;
      return true;
    }
    anchor_pending_ = false;
  }
  if (!limit_) {
    ids_.add(id);
    return true;
  }
  if (ids_.count() >= *limit_) return false;
  ids_.add(id);
  return ids_.count() < *limit_;
}

template <class Set>
QueryResult<Set> QueryCollector<Set>::finish() && {
  if (collect_all_ && (limit_ || offset_remaining_ > 0 || anchor_pending_ || sort_ == QuerySort::Descending)) {
    const std::vector<uint64_t> taken = ids_.take(sort_ == QuerySort::Descending);
    collect_all_ = false;
    for (uint64_t id : taken) {
      if (!accept(id)) break;
    }
  }
  QueryResult<Set> result;
  switch (paging_.kind) {
    case QueryPaging::Kind::Offset: result.position = offset_remaining_ == 0 ? paging_.value : 0; break;
    case QueryPaging::Kind::Anchor:
      if (!anchor_pending_) result.position = position_;
      break;
    case QueryPaging::Kind::None: result.position = 0; break;
  }
  result.ids = std::move(ids_);
  return result;
}

template <class Set>
std::optional<std::size_t> QueryCollector<Set>::row_limit(bool no_row_limit) const {
  if (no_row_limit || collect_all_ || anchor_pending_ || !limit_) return std::nullopt;
  const uint64_t sum = offset_remaining_ > UINT64_MAX - *limit_ ? UINT64_MAX : offset_remaining_ + *limit_;
  return static_cast<std::size_t>(std::min(sum, kMaxRowLimit));
}

template <class Set>
void QueryCollector<Set>::sort_after_scan() {
  if constexpr (std::is_same_v<Set, IdList>) {
    if (!collect_all_ && sort_ == QuerySort::Descending) return;
    std::sort(ids_.ids.begin(), ids_.ids.end());
  }
}

template class QueryCollector<IdList>;
template class QueryCollector<IdBitmap>;

Bytes index_key(uint16_t kind, uint16_t property, ByteView value, std::optional<uint64_t> id) {
  Bytes out;
  platform::codec::put_u16_be(out, kind);
  platform::codec::put_u16_be(out, property);
  out.insert(out.end(), value.begin(), value.end());
  if (id) platform::codec::put_u64_be(out, *id);
  return out;
}

template <class Set>
Result<void> property_index_scan(const Store& store, QueryCollector<Set>& collector, Property property,
                                 ObjectType kind, FilterOp op, ByteView value, bool no_row_limit) {
  const uint16_t k = kind.id();
  const uint16_t p = property.id();
  const auto next = static_cast<uint16_t>(p + 1);
  IterateParams params;
  params.subspace = 'b';
  params.values = false;
  switch (op) {
    case FilterOp::Equal:
    case FilterOp::TextMatch:
      params.begin = index_key(k, p, value, 0);
      params.end = index_key(k, p, value, UINT64_MAX);
      break;
    case FilterOp::GreaterThan:
      params.begin = index_key(k, p, value, UINT64_MAX);
      params.end = index_key(k, next, {}, UINT64_MAX);
      break;
    case FilterOp::GreaterEqual:
      params.begin = index_key(k, p, value, 0);
      params.end = index_key(k, next, {}, UINT64_MAX);
      break;
    case FilterOp::LessThan:
      params.begin = index_key(k, p, {}, 0);
      params.end = index_key(k, p, value, 0);
      break;
    case FilterOp::LessEqual:
      params.begin = index_key(k, p, {}, 0);
      params.end = index_key(k, p, value, UINT64_MAX);
      break;
  }
  params.ascending = collector.ascending();
  params.limit = collector.row_limit(no_row_limit);
  if (params.limit && *params.limit == 0) return {};
  const Bytes prefix = index_key(k, p, {}, std::nullopt);
  auto done = store.iterate(params, [&](ByteView key, ByteView) -> Result<bool> {
    if (key.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), key.begin())) return false;
    if (key.size() < 12) return std::unexpected(Error::corrupted_key(key, std::nullopt, TW_TRC_LOCATION));
    const ByteView bytes = key.subspan(4, key.size() - 12);
    if (!matches(op, compare(bytes, value))) return true;
    auto id = deserialize_be_u64(key, key.size() - 8);
    if (!id) return std::unexpected(std::move(id.error()));
    return collector.accept(*id);
  });
  if (!done) return std::unexpected(std::move(done.error()).caused_by(TW_TRC_LOCATION));
  collector.sort_after_scan();
  return {};
}

template <class Set>
Result<QueryResult<Set>> run_query(const Store& store, RegistryQuery q) {
  if (q.filters.empty()) {
    QueryCollector<Set> all(q);
    auto listed = list_kind(store, all, q.kind);
    if (!listed) return std::unexpected(std::move(listed.error()));
    return std::move(all).finish();
  }
  QueryCollector<Set> main(q);
  uint64_t consumed = 0;
  for (std::size_t i = 0; i < q.filters.size(); ++i) {
    if (i < 64 && (consumed & (uint64_t{1} << i)) != 0) continue;
    const RegistryFilter& f = q.filters[i];
    std::optional<QueryCollector<Set>> result;
    if (f.op == FilterOp::TextMatch) {
      auto text = text_match<Set>(store, q, f);
      if (!text) return std::unexpected(std::move(text.error()));
      result = std::move(*text);
    } else if (!f.unique) {
      result.emplace(q);
      const Bytes v = f.value.key_bytes(false);
      auto scanned = property_index_scan(store, *result, f.property, q.kind, f.op, v, no_row_limit_for(f));
      if (!scanned) return std::unexpected(std::move(scanned.error()));
    } else {
      result.emplace(q);
      auto scanned = unique_scan(store, *result, q, i, consumed);
      if (!scanned) return std::unexpected(std::move(scanned.error()));
    }
    merge_into(main, std::move(*result));
    if (main.ids().empty()) break;
  }
  return std::move(main).finish();
}

template Result<void> property_index_scan<IdList>(const Store&, QueryCollector<IdList>&, Property, ObjectType,
                                                  FilterOp, ByteView, bool);
template Result<void> property_index_scan<IdBitmap>(const Store&, QueryCollector<IdBitmap>&, Property, ObjectType,
                                                    FilterOp, ByteView, bool);
template Result<QueryResult<IdList>> run_query<IdList>(const Store&, RegistryQuery);
template Result<QueryResult<IdBitmap>> run_query<IdBitmap>(const Store&, RegistryQuery);

}  // namespace v1::store::registry
