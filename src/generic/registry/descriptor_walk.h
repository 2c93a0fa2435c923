// The walks over registry descriptors that both store versions perform
// alike: here value access and the fields of an object (index keys, the
// owning tenant); validation in validate_walk.h, JSON reading in
// json_walk.h. Each version has its own descriptor types (descriptor.h),
// but they have the same shape: a TypeDesc with `code`, `element`, `key`, `optional`,
// `seq`, `structure` and `union_`; a FieldDesc with `name`, `property`,
// `type`, `flags`, `checks`, `addr` and `keys`; a UnionDesc whose variants
// have `body` and `addr`. The walks here are templates over those types;
// what a version does with one scalar (its checks, its texts, its readers)
// stays with the version and is passed in.
//
// REQUIRES (of every TypeDesc): the TypeCode enumeration names Struct,
// Union, Optional, List, Set, Items and Map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "generic/registry/types/values.h"

namespace generic::registry::walk {

// A value slot seen as its storage type (see the TypeCode comments).
template <class T>
const T& as(const void* p) {
  return *static_cast<const T*>(p);
}
template <class T>
T& as(void* p) {
  return *static_cast<T*>(p);
}

// The ops tables and field accessors take mutable pointers; the walks that
// only read pass them values they received as const.
inline void* mut(const void* p) { return const_cast<void*>(p); }

// The structure descriptor type of a version's TypeDesc.
template <class TypeDesc>
using StructOf = std::remove_cvref_t<decltype(*std::declval<const TypeDesc&>().structure)>;

// The structure an object's fields live in: the record, or the body of its
// union variant; no structure for a variant without fields.
template <class TypeDesc>
std::pair<const StructOf<TypeDesc>*, void*> fields_of(const TypeDesc& t, void* v) {
  if (t.code == decltype(t.code)::Union) {
    const auto& variant = t.union_->variants[*t.union_->tag(v)];
    if (variant.body == nullptr || variant.addr == nullptr) return {nullptr, nullptr};
    return {variant.body, variant.addr(v)};
  }
  return {t.structure, v};
}

// Calls `visit(field, field_value)` for each field of a structure or of the
// chosen union variant's body; nothing for other types.
template <class TypeDesc, class Visit>
void for_each_field(const TypeDesc& t, const void* value, Visit visit) {
  if (t.code != decltype(t.code)::Struct && t.code != decltype(t.code)::Union) return;
  auto [s, v] = walk::fields_of(t, mut(value));
  if (s == nullptr) return;
  for (const auto& f : s->fields) visit(f, f.addr(v));
}

// Calls `apply(rule, type, value)` for each key rule of field `f` on what it
// applies to: the value, a present optional value, or each element of a list
// or set.
template <class FieldDesc, class Apply>
void for_each_rule_target(const FieldDesc& f, void* v, Apply apply) {
  const auto& t = *f.type;
  using Code = decltype(t.code);
  for (const auto& rule : f.keys) {
    if (t.code == Code::Optional) {
      if (t.optional->has(v)) apply(rule, *t.element, t.optional->get(v));
    } else if (t.code == Code::List || t.code == Code::Set) {
      for (std::size_t i = 0; i < t.seq->size(v); ++i) apply(rule, *t.element, t.seq->value(v, i));
    } else {
      apply(rule, t, v);
    }
  }
}

// The present id of the optional field with property `member_tenant` in a
// record (of its union variant), else nothing.
template <class TypeDesc, class Property>
std::optional<std::uint64_t> member_tenant_id(const TypeDesc& t, const void* value, Property member_tenant) {
  auto [s, v] = walk::fields_of(t, mut(value));
  if (s == nullptr) return std::nullopt;
  for (const auto& f : s->fields) {
    if (f.property != member_tenant || f.type->code != decltype(f.type->code)::Optional) continue;
    void* field = f.addr(v);
    if (!f.type->optional->has(field)) return std::nullopt;
    return as<std::uint64_t>(f.type->optional->get(field));
  }
  return std::nullopt;
}

}  // namespace generic::registry::walk
