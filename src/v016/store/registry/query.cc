#include "v016/store/registry/query.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/codec/fixed.h"

namespace v016::store::registry {
namespace {

bool is_alphanumeric(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool has_separator(ByteView text) {
  const auto n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0 || !is_alphanumeric(c)) return true;
  }
  return false;
}

}  // namespace

Bytes QueryValue::encode() const {
  Bytes out;
  switch (kind) {
    case Kind::Text:
    case Kind::Bytes:
      return bytes;
    case Kind::U64:
      platform::codec::put_u64_be(out, number);
      break;
    case Kind::U16:
      platform::codec::put_u16_be(out, static_cast<uint16_t>(number));
      break;
    case Kind::Byte:
      out.push_back(static_cast<uint8_t>(number));
      break;
  }
  return out;
}

QueryCollector QueryCollector::make(const RegistryQuery& query) {
  QueryCollector c;
  if (const auto* anchor = std::get_if<RegistryQuery::Anchor>(&query.paging)) {
    c.anchor_pending = true;
    c.anchor = anchor->id;
  } else if (const auto* offset = std::get_if<RegistryQuery::Offset>(&query.paging)) {
    c.offset = offset->n;
  }
  c.limit = query.limit;
  if (query.filters.size() > 1) {
    c.unpaged = true;
  } else if (query.filters.size() == 1) {
    const QueryFilter& f = query.filters[0];
    c.unpaged = f.op == QueryOperator::TextMatch && f.value.kind == QueryValue::Kind::Text && f.value.bytes.size() > 1 &&
                has_separator(f.value.bytes);
  }
  return c;
}

bool QueryCollector::accept(uint64_t id) {
  if (unpaged) {
    ids.push_back(id);
    return true;
  }
  if (offset > 0) {
    --offset;
    return true;
  }
  if (anchor_pending) {
    if (id == anchor) anchor_pending = false;
    return true;
  }
  ids.push_back(id);
  return !(limit && ids.size() >= *limit);
}

void intersect_ids(std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  std::size_t i = 0, j = 0, w = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] < b[j]) {
      i = static_cast<std::size_t>(std::lower_bound(a.begin() + i, a.end(), b[j]) - a.begin());
    } else if (b[j] < a[i]) {
      j = static_cast<std::size_t>(std::lower_bound(b.begin() + j, b.end(), a[i]) - b.begin());
    } else {
      a[w++] = a[i++];
      ++j;
    }
  }
  a.resize(w);
}

}  // namespace v016::store::registry
