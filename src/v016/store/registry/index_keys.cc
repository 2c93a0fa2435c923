#include "v016/store/registry/index_keys.h"

namespace v016::store::registry {
namespace {

IndexValue convert(const v016::registry::IndexValue& v) {
  using R = v016::registry::IndexValue;
  if (const auto* t = std::get_if<R::Text>(&v.value)) return IndexValue::text(t->text);
  if (const auto* b = std::get_if<R::Bytes>(&v.value)) return IndexValue::of_bytes(store::Bytes(b->bytes.begin(), b->bytes.end()));
  if (const auto* n = std::get_if<std::uint64_t>(&v.value)) return IndexValue::u64(*n);
  if (const auto* s = std::get_if<std::uint16_t>(&v.value)) return IndexValue::u16(*s);
  return IndexValue::none();
}

}  // namespace

IndexEntry to_index_entry(const v016::registry::IndexKey& key) {
  using Kind = v016::registry::IndexKey::Kind;
  switch (key.kind) {
    case Kind::PrimaryKey:
      return IndexEntry::Unique{key.property.id(), !key.global, convert(key.first), convert(key.second)};
    case Kind::Index:
      return IndexEntry::Index{key.property.id(), convert(key.first)};
    case Kind::ForeignKey:
      break;
  }
  return IndexEntry::Reference{key.object.id(), key.id, convert(key.first)};
}

std::vector<IndexEntry> to_index_entries(const v016::registry::IndexKeys& keys) {
  std::vector<IndexEntry> out;
  out.reserve(keys.size());
  for (const auto& key : keys) out.push_back(to_index_entry(key));
  return out;
}

}  // namespace v016::store::registry
