// The walk that fills a registry record with values different from every
// default, over either version's descriptors (both have the same shape and
// hold the common scalars in the same types): every optional present, the
// last variant of every union, `count(code)` elements in every collection.
// Texts, enumerations, events and the types only one version has are left
// to `fill_other(type, value, n)`, n being the running seed. Also the
// samples that the suites over every registered kind start from.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "v016/registry/common_names.h"

namespace support {

template <class TypeDesc, class Count, class FillOther>
void fill_sample_walk(const TypeDesc& t, void* v, unsigned& seed, const Count& count, const FillOther& fill_other) {
  using Code = decltype(t.code);
  const unsigned n = ++seed;
  switch (t.code) {
    case Code::Bool: *static_cast<bool*>(v) = !*static_cast<bool*>(v); return;
    case Code::U64: *static_cast<std::uint64_t*>(v) = 1000 + n; return;
    case Code::I64: *static_cast<std::int64_t*>(v) = -static_cast<std::int64_t>(n); return;
    case Code::F64: *static_cast<double*>(v) = 0.5 + n; return;
    case Code::Duration: *static_cast<v016::registry::types::Duration*>(v) = v016::registry::types::Duration::from_millis(1500 + n); return;
    case Code::DateTime: *static_cast<v016::registry::types::UtcDateTime*>(v) = 1704103200 + n; return;
    case Code::Id: *static_cast<std::uint64_t*>(v) = 32 + n; return;
    case Code::IpAddr: {
      auto& a = *static_cast<v016::registry::types::IpAddr*>(v);
      a = v016::registry::types::IpAddr{};
      a.bytes = {10, 0, 0, static_cast<std::uint8_t>(n)};
      return;
    }
    case Code::IpMask: {
      auto& m = *static_cast<v016::registry::types::IpAddrOrMask*>(v);
      m = v016::registry::types::IpAddrOrMask{};
      m.addr.bytes = {10, static_cast<std::uint8_t>(n), 0, 0};
      m.mask = {0xFF, 0xFF, 0, 0};
      return;
    }
    case Code::Struct:
      for (const auto& f : t.structure->fields) fill_sample_walk(*f.type, f.addr(v), seed, count, fill_other);
      return;
    case Code::Union: {
      const auto last = static_cast<std::uint16_t>(t.union_->variants.size() - 1);
      *t.union_->tag(v) = last;
      const auto& variant = t.union_->variants[last];
      if (variant.body) fill_sample_walk(TypeDesc{Code::Struct, nullptr, variant.body}, variant.addr(v), seed, count, fill_other);
      return;
    }
    case Code::Optional: fill_sample_walk(*t.element, t.optional->emplace(v), seed, count, fill_other); return;
    case Code::List:
    case Code::Set:
    case Code::Items:
    case Code::Map: {
      t.seq->clear(v);
      const unsigned elements = count(t.code);
      for (unsigned i = 0; i < elements; ++i) {
        t.seq->append(v);
        const std::size_t at = t.seq->size(v) - 1;
        if (t.code == Code::Items) *static_cast<std::uint32_t*>(t.seq->key(v, at)) = i;
        if (t.code == Code::Map) fill_sample_walk(*t.key, t.seq->key(v, at), seed, count, fill_other);
        fill_sample_walk(*t.element, t.seq->value(v, at), seed, count, fill_other);
      }
      return;
    }
    default: fill_other(t, v, n); return;
  }
}

// The default object of a kind, and a filled one per variant of a union
// kind (the one record of a structure kind). `make(kind)` gives a default
// object; `fill(type, value, seed)` fills a value.
template <class Object, class KindDesc, class Make, class Fill>
std::vector<Object> sample_objects(const KindDesc& kind, const Make& make, const Fill& fill) {
  using TypeDesc = std::remove_cvref_t<decltype(*kind.type)>;
  std::vector<Object> out;
  out.push_back(make(kind.kind));
  const auto* u = kind.type->union_;
  const std::size_t variants = u ? u->variants.size() : 1;
  for (std::size_t i = 0; i < variants; ++i) {
    Object filled = make(kind.kind);
    unsigned seed = static_cast<unsigned>(i);
    if (u == nullptr) {
      fill(*kind.type, filled.record(), seed);
    } else {
      *u->tag(filled.record()) = static_cast<std::uint16_t>(i);
      const auto& variant = u->variants[i];
      if (variant.body) {
        const TypeDesc body{decltype(kind.type->code)::Struct, nullptr, variant.body};
        fill(body, variant.addr(filled.record()), seed);
      }
    }
    out.push_back(std::move(filled));
  }
  return out;
}

}  // namespace support
