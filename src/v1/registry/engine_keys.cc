// Index entries over the descriptors: each field's key rules, applied to
// the value, a present optional value or each element of a list or set,
// then the rules of nested structures (held directly or in lists) and of the
// chosen union variant.
// Entries the rules cannot express come from the kind's hook (hooks.cc).
#include "generic/registry/descriptor_walk.h"
#include "v1/registry/engine.h"
#include "v1/registry/index/text_words.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

// The memberTenantId property.
constexpr Property kMemberTenantId{21};

IndexValue value_of(const desc::TypeDesc& t, const void* v) {
  switch (t.code) {
    case TypeCode::String: return IndexValue::text(*static_cast<const std::string*>(v));
    case TypeCode::Id: return IndexValue::u64(*static_cast<const std::uint64_t*>(v));
    case TypeCode::DateTime:
      return IndexValue::u64(static_cast<std::uint64_t>(*static_cast<const types::UTCDateTime*>(v)));
    case TypeCode::Event:
    case TypeCode::Metric:
    case TypeCode::Enum: return IndexValue::u16(*static_cast<const std::uint16_t*>(v));
    case TypeCode::IpMask:
      return IndexValue::bytes(types::ip_mask_index_bytes(*static_cast<const types::IpAddrOrMask*>(v)));
    default: return IndexValue::none();
  }
}

void apply(const desc::KeyRule& rule, const desc::TypeDesc& t, const void* v, IndexKeySet& keys) {
  using K = desc::KeyRule::Kind;
  switch (rule.kind) {
    case K::Words: index_text_words(keys, rule.property, *static_cast<const std::string*>(v)); return;
    case K::Unique: keys.insert(IndexEntry::primary_key(rule.property, value_of(t, v))); return;
    case K::UniqueGlobal: keys.insert(IndexEntry::primary_key(rule.property, value_of(t, v), {}, true)); return;
    case K::Index: keys.insert(IndexEntry::indexed(rule.property, value_of(t, v))); return;
    case K::Reference:
      keys.insert(IndexEntry::foreign_key(rule.target, *static_cast<const std::uint64_t*>(v)));
      return;
    case K::Tenant: add_tenant_entries(keys, *static_cast<const std::uint64_t*>(v)); return;
  }
}

void field_keys(const desc::FieldDesc& f, void* v, IndexKeySet& keys) {
  walk::for_each_rule_target(f, v, [&](const desc::KeyRule& rule, const desc::TypeDesc& t, const void* target) {
    apply(rule, t, target, keys);
  });
  const desc::TypeDesc& t = *f.type;
  if (t.code == TypeCode::Optional && t.optional->has(v)) {
    index_keys(*t.element, t.optional->get(v), keys);
  } else if (t.code == TypeCode::List || t.code == TypeCode::Set || t.code == TypeCode::Items) {
    // The rules of structures held in lists apply to every element.
    for (std::size_t i = 0; i < t.seq->size(v); ++i) index_keys(*t.element, t.seq->value(v, i), keys);
  } else {
    index_keys(t, v, keys);
  }
}

}  // namespace

void index_keys(const desc::TypeDesc& t, const void* value, IndexKeySet& keys) {
  walk::for_each_field(t, value, [&](const desc::FieldDesc& f, void* v) { field_keys(f, v, keys); });
}

std::optional<std::uint64_t> member_tenant_id(const desc::TypeDesc& t, const void* value) {
  return walk::member_tenant_id(t, value, kMemberTenantId);
}

}  // namespace v1::registry::engine
