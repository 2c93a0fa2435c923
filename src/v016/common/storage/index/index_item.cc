#include "v016/common/storage/index/index_item.h"

#include <algorithm>

#include "platform/codec/fixed.h"

namespace v016::common::storage::index {

using v016::store::ByteView;

IndexKey IndexKey::u32_be(uint32_t value) {
  U32 bytes{};
  platform::codec::store_fixed_be(bytes.data(), value);
  return IndexKey(bytes);
}

IndexKey IndexKey::u64_be(uint64_t value) {
  U64 bytes{};
  platform::codec::store_fixed_be(bytes.data(), value);
  return IndexKey(bytes);
}

ByteView IndexKey::view() const {
  struct Visitor {
    ByteView operator()(const v016::store::Bytes& b) const { return ByteView(b); }
    ByteView operator()(const Borrowed& b) const { return b; }
    ByteView operator()(const U32& b) const { return ByteView(b); }
    ByteView operator()(const U64& b) const { return ByteView(b); }
    ByteView operator()(const Inline& b) const { return ByteView(b.data(), std::min<std::size_t>(b[0], 15) + 1); }
    ByteView operator()(const None&) const { return {}; }
  };
  return std::visit(Visitor{}, v_);
}

bool IndexKey::empty() const {
  if (is_none()) return true;
  const bool variable = std::holds_alternative<v016::store::Bytes>(v_) || std::holds_alternative<Borrowed>(v_);
  return variable && view().empty();
}

bool operator==(const IndexKey& a, const IndexKey& b) {
  const ByteView x = a.view();
  const ByteView y = b.view();
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

bool operator==(const ValueEntry& a, const ValueEntry& b) {
  // Two classes are equal when they are the same variant with the same key.
  return a.key == b.key && a.cls.v.index() == b.cls.v.index() &&
         v016::store::ValueKey::serialize_key(a.cls, 0, 0, 0) == v016::store::ValueKey::serialize_key(b.cls, 0, 0, 0);
}

}  // namespace v016::common::storage::index
