// Index entries over the descriptors: each field's key rules, applied to
// the value, a present optional value or each element of a list or set,
// then the rules of nested structures (held directly or in lists) and of the
// chosen union variant.
// Entries the rules cannot express come from the kind's hook (hooks.cc).
#include "v1/registry/engine.h"
#include "v1/registry/index/text_words.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry::engine {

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
  } else if (t.code == TypeCode::List || t.code == TypeCode::Set || t.code == TypeCode::Items) {
    // The rules of structures held in lists apply to every element.
    for (std::size_t i = 0; i < t.seq->size(v); ++i) index_keys(*t.element, t.seq->value(v, i), keys);
  } else {
    index_keys(t, v, keys);
  }
}

// The structure an object's fields live in: the record, or the body of its
// union variant (nullptr for a variant without fields).
std::pair<const desc::StructDesc*, void*> fields_of(const desc::TypeDesc& t, void* v) {
  if (t.code == TypeCode::Union) {
    const auto& variant = t.union_->variants[*t.union_->tag(v)];
    if (variant.addr == nullptr) return {nullptr, nullptr};
    return {variant.body, variant.addr(v)};
  }
  return {t.structure, v};
}

}  // namespace

void index_keys(const desc::TypeDesc& t, const void* value, IndexKeySet& keys) {
  if (t.code != TypeCode::Struct && t.code != TypeCode::Union) return;
  auto [s, v] = fields_of(t, const_cast<void*>(value));
  if (s == nullptr) return;
  for (const auto& f : s->fields) field_keys(f, f.addr(v), keys);
}

std::optional<std::uint64_t> member_tenant_id(const desc::TypeDesc& t, const void* value) {
  auto [s, v] = fields_of(t, const_cast<void*>(value));
  if (s == nullptr) return std::nullopt;
  for (const auto& f : s->fields) {
    if (f.property != kMemberTenantId || f.type->code != TypeCode::Optional) continue;
    void* field = f.addr(v);
    if (!f.type->optional->has(field)) return std::nullopt;
    return *static_cast<const std::uint64_t*>(f.type->optional->get(field));
  }
  return std::nullopt;
}

}  // namespace v1::registry::engine
