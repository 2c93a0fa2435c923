// Validation over either version's descriptors (see descriptor_walk.h):
// each field's checks in declaration order (`check_scalar` on the value, a
// present optional value or each element, with the checks of nested
// structures, union bodies and elements; then the minimum and the
// maximum count of a collection; a structure field marked `unless_empty` is checked only when it
// holds something). Every finding is appended; nothing stops early.
//
// `check_scalar(field, type, value, out)` is the version's checks of one
// value of `type` held by `field`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "generic/registry/descriptor_walk.h"

namespace generic::registry::walk {

// The required rule on one scalar: empty texts and unset (all-ones) ids are
// missing.
template <class TypeDesc>
bool missing(const TypeDesc& t, const void* v) {
  if (t.code == decltype(t.code)::String) return as<std::string>(v).empty();
  if (t.code == decltype(t.code)::Id) return as<std::uint64_t>(v) == types::kUnsetId;
  return false;
}

// A blob id is missing when its hash is all zero, whatever else it holds.
template <class BlobId>
bool missing_blob(const BlobId& blob) {
  for (const auto b : blob.hash)
    if (b != 0) return false;
  return true;
}

// Whether a network is IPv4 with the address 0.0.0.0, whatever its prefix.
inline bool any_ipv4(const types::IpAddrOrMask& net) {
  return !net.addr.v6 && net.addr.bytes[0] == 0 && net.addr.bytes[1] == 0 && net.addr.bytes[2] == 0 &&
         net.addr.bytes[3] == 0;
}

template <class TypeDesc, class Errors, class CheckScalar>
void validate(const TypeDesc& t, const void* v, Errors& out, CheckScalar check_scalar);

// Whether a structure holds nothing: every text and every collection is
// empty and no optional value is present (an empty expression, for one).
// A field of any other type counts as holding something.
template <class StructDesc>
bool empty_struct(const StructDesc& s, const void* v) {
  for (const auto& f : s.fields) {
    const auto& t = *f.type;
    const void* fv = f.addr(mut(v));
    using Code = decltype(t.code);
    switch (t.code) {
      case Code::String:
        if (!as<std::string>(fv).empty()) return false;
        break;
      case Code::Optional:
        if (t.optional->has(fv)) return false;
        break;
      case Code::List:
      case Code::Set:
      case Code::Items:
      case Code::Map:
        if (t.seq->size(fv) != 0) return false;
        break;
      default: return false;
    }
  }
  return true;
}

template <class FieldDesc, class Errors, class CheckScalar>
void validate_field(const FieldDesc& f, const void* v, Errors& out, CheckScalar check_scalar) {
  const auto& t = *f.type;
  using Code = decltype(t.code);
  switch (t.code) {
    case Code::Optional:
      if (t.optional->has(v)) {
        const void* inner = t.optional->get(mut(v));
        check_scalar(f, *t.element, inner, out);
        walk::validate(*t.element, inner, out, check_scalar);
      }
      return;
    case Code::List:
    case Code::Set:
    case Code::Items:
    case Code::Map: {
      const std::size_t n = t.seq->size(v);
      for (std::size_t i = 0; i < n; ++i) {
        const void* elem = t.seq->value(mut(v), i);
        check_scalar(f, *t.element, elem, out);
        walk::validate(*t.element, elem, out, check_scalar);
      }
      // The elements' findings come first: a sharded store with one member
      // reports that member's faults, then that it has too few members.
      if (f.checks.min_len > 0 && n < f.checks.min_len)
        out.push_back(Errors::value_type::min_length(f.property, f.checks.min_len));
      if (f.checks.max_count > 0 && n > f.checks.max_count)
        out.push_back(Errors::value_type::max_length(f.property, f.checks.max_count));
      return;
    }
    default:
      check_scalar(f, t, v, out);
      if (f.checks.unless_empty && t.code == Code::Struct && walk::empty_struct(*t.structure, v)) return;
      walk::validate(t, v, out, check_scalar);
      return;
  }
}

template <class StructDesc, class Errors, class CheckScalar>
void validate_struct(const StructDesc& s, const void* v, Errors& out, CheckScalar check_scalar) {
  for (const auto& f : s.fields) walk::validate_field(f, f.addr(mut(v)), out, check_scalar);
}

template <class TypeDesc, class Errors, class CheckScalar>
void validate(const TypeDesc& t, const void* v, Errors& out, CheckScalar check_scalar) {
  using Code = decltype(t.code);
  switch (t.code) {
    case Code::Struct: walk::validate_struct(*t.structure, v, out, check_scalar); return;
    case Code::Union: {
      const auto& variant = t.union_->variants[*t.union_->tag(mut(v))];
      if (variant.body && variant.addr) walk::validate_struct(*variant.body, variant.addr(mut(v)), out, check_scalar);
      return;
    }
    default: return;
  }
}

}  // namespace generic::registry::walk
