// Index keys over the descriptors: each field's key rules, applied to the
// value, a present optional value or each element of a list or set, then
// the rules of nested structures and of the chosen union variant (elements
// of object lists are left to the kind's hook).
#include "v016/registry/engine_keys.h"

#include "v016/registry/types/ip.h"

namespace v016::registry::engine {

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
  const desc::TypeDesc& t = *f.type;
  for (const auto& rule : f.keys) {
    if (t.code == TypeCode::Optional) {
      if (t.optional->has(v)) apply(rule, *t.element, t.optional->get(v), keys);
    } else if (t.code == TypeCode::List || t.code == TypeCode::Set) {
      for (std::size_t i = 0; i < t.seq->size(v); ++i) apply(rule, *t.element, t.seq->value(v, i), keys);
    } else {
      apply(rule, t, v, keys);
    }
  }
  if (t.code == TypeCode::Optional && t.optional->has(v)) {
    index_keys(*t.element, t.optional->get(v), keys);
  } else {
    index_keys(t, v, keys);
  }
}

}  // namespace

void index_keys(const desc::TypeDesc& t, const void* value, IndexKeys& keys) {
  void* v = const_cast<void*>(value);
  if (t.code == TypeCode::Struct) {
    for (const auto& f : t.structure->fields) field_keys(f, f.addr(v), keys);
  } else if (t.code == TypeCode::Union) {
    const auto& variant = t.union_->variants[*t.union_->tag(v)];
    if (variant.body)
      for (const auto& f : variant.body->fields) field_keys(f, f.addr(variant.addr(v)), keys);
  }
}

std::optional<std::uint64_t> member_tenant_id(const desc::TypeDesc& t, const void* value) {
  void* v = const_cast<void*>(value);
  const desc::StructDesc* s = t.structure;
  if (t.code == TypeCode::Union) {
    const auto& variant = t.union_->variants[*t.union_->tag(v)];
    s = variant.body;
    v = variant.body ? variant.addr(v) : nullptr;
  }
  if (s == nullptr) return std::nullopt;
  for (const auto& f : s->fields) {
    if (f.property != Property(19) || f.type->code != TypeCode::Optional) continue;
    void* field = f.addr(v);
    if (!f.type->optional->has(field)) return std::nullopt;
    return *static_cast<const std::uint64_t*>(f.type->optional->get(field));
  }
  return std::nullopt;
}

}  // namespace v016::registry::engine
