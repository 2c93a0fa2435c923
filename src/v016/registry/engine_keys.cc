// Index keys over the descriptors: each field's key rules, applied to the
// value, a present optional value or each element of a list or set, then
// the rules of nested structures and of the chosen union variant (elements
// of object lists are left to the kind's hook).
#include "v016/registry/engine_keys.h"

#include "generic/registry/descriptor_walk.h"
#include "generic/registry/types/ip.h"

namespace v016::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

void apply(const desc::KeyRule& rule, const desc::TypeDesc& t, const void* v, IndexKeys& keys) {
  using K = desc::KeyRule::Kind;
  auto value = [&]() -> IndexValue {
    switch (t.code) {
      case TypeCode::String: return IndexValue::text(*static_cast<const std::string*>(v));
      case TypeCode::Id: return IndexValue::integer(*static_cast<const std::uint64_t*>(v));
      case TypeCode::Event: return IndexValue::small_integer(*static_cast<const std::uint16_t*>(v));
      case TypeCode::IpMask:
        return IndexValue::bytes(types::ip_mask_index_bytes(*static_cast<const types::IpAddrOrMask*>(v)));
      default: return IndexValue::absent();
    }
  };
  switch (rule.kind) {
    case K::Words: index_text_words(keys, rule.property, *static_cast<const std::string*>(v)); return;
    case K::Unique: keys.insert(IndexKey::unique(rule.property, value())); return;
    case K::UniqueGlobal: keys.insert(IndexKey::unique(rule.property, value(), {}, true)); return;
    case K::Index: keys.insert(IndexKey::index(rule.property, value())); return;
    case K::Reference: keys.insert(IndexKey::reference(rule.target, *static_cast<const std::uint64_t*>(v))); return;
    case K::Tenant: add_tenant_keys(keys, *static_cast<const std::uint64_t*>(v)); return;
  }
}

void field_keys(const desc::FieldDesc& f, void* v, IndexKeys& keys) {
  walk::for_each_rule_target(f, v, [&](const desc::KeyRule& rule, const desc::TypeDesc& t, const void* target) {
    apply(rule, t, target, keys);
  });
  const desc::TypeDesc& t = *f.type;
  if (t.code == TypeCode::Optional && t.optional->has(v)) {
    index_keys(*t.element, t.optional->get(v), keys);
  } else {
    index_keys(t, v, keys);
  }
}

}  // namespace

void index_keys(const desc::TypeDesc& t, const void* value, IndexKeys& keys) {
  walk::for_each_field(t, value, [&](const desc::FieldDesc& f, void* v) { field_keys(f, v, keys); });
}

std::optional<std::uint64_t> member_tenant_id(const desc::TypeDesc& t, const void* value) {
  return walk::member_tenant_id(t, value, Property(19));
}

std::optional<std::uint64_t> account_id(const desc::TypeDesc& t, const void* value) {
  const Property kAccountId(57);
  std::optional<std::uint64_t> out;
  walk::for_each_field(t, value, [&](const desc::FieldDesc& f, void* v) {
    if (f.property != kAccountId) return;
    if (f.type->code == TypeCode::Id) {
      out = *static_cast<const std::uint64_t*>(v);
    } else if (f.type->code == TypeCode::Optional && f.type->element->code == TypeCode::Id && f.type->optional->has(v)) {
      out = *static_cast<const std::uint64_t*>(f.type->optional->get(v));
    }
  });
  return out;
}

}  // namespace v016::registry::engine
