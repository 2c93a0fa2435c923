#include "v1/registry/index/index_entry.h"

namespace v1::registry::index {

std::size_t IndexEntryHash::operator()(const IndexEntry& e) const {
  std::size_t h = static_cast<std::size_t>(e.kind) + 1;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
  mix(e.value.hash());
  mix(e.second.hash());
  mix(e.property.id());
  mix(e.global ? 1 : 0);
  mix(static_cast<std::size_t>(e.id));
  mix(e.object_type.id());
  return h;
}

void add_tenant_entries(IndexKeySet& set, std::optional<std::uint64_t> tenant_id) {
  static const ObjectType kTenant = *ObjectType::parse("Tenant");
  static const Property kMemberTenantId = *Property::parse("memberTenantId");
  if (!tenant_id) return;
  set.insert(IndexEntry::foreign_key(kTenant, *tenant_id));
  set.insert(IndexEntry::indexed(kMemberTenantId, IndexValue::u64(*tenant_id)));
}

}  // namespace v1::registry::index
