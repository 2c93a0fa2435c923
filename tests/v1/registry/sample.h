// Fills a version 1 registry record with values different from every
// default, walked over the descriptors: every optional present, two elements
// in every list and numbered list, one in every set and map (so that the
// JSON form, which orders members by name, keeps the order), the last
// variant of every union. Used by the suites that run over every registered
// kind.
#pragma once

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "v1/registry/descriptor.h"
#include "v1/trc/event_type.h"

namespace v1::registry::testing {

inline void fill_sample(const desc::TypeDesc& t, void* v, unsigned& seed) {
  using desc::TypeCode;
  const unsigned n = ++seed;
  switch (t.code) {
    case TypeCode::Bool: *static_cast<bool*>(v) = !*static_cast<bool*>(v); return;
    case TypeCode::U64: *static_cast<std::uint64_t*>(v) = 1000 + n; return;
    case TypeCode::I64: *static_cast<std::int64_t*>(v) = -static_cast<std::int64_t>(n); return;
    case TypeCode::F64: *static_cast<double*>(v) = 0.5 + n; return;
    case TypeCode::Duration: *static_cast<types::Duration*>(v) = types::Duration::from_millis(1500 + n); return;
    case TypeCode::DateTime: *static_cast<types::UTCDateTime*>(v) = 1704103200 + n; return;
    case TypeCode::String: *static_cast<std::string*>(v) = fmt::format("s{:04}", n); return;
    case TypeCode::Id: *static_cast<std::uint64_t*>(v) = 32 + n; return;
    case TypeCode::IpAddr: {
      auto& a = *static_cast<types::IpAddr*>(v);
      a = types::IpAddr{};
      a.bytes = {10, 0, 0, static_cast<std::uint8_t>(n)};
      return;
    }
    case TypeCode::IpMask: {
      auto& m = *static_cast<types::IpAddrOrMask*>(v);
      m = types::IpAddrOrMask{};
      m.addr.bytes = {10, static_cast<std::uint8_t>(n), 0, 0};
      m.mask = {0xFF, 0xFF, 0, 0};
      return;
    }
    case TypeCode::Socket: {
      auto& s = *static_cast<types::SocketAddr*>(v);
      s = types::SocketAddr{};
      s.addr.bytes = {127, 0, 0, static_cast<std::uint8_t>(n)};
      s.port = static_cast<std::uint16_t>(1000 + n);
      return;
    }
    case TypeCode::Blob: {
      auto& b = *static_cast<types::BlobHash*>(v);
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(n + i);
      return;
    }
    case TypeCode::Event: {
      const auto all = v1::trc::EventType::all();
      *static_cast<std::uint16_t*>(v) = all[n % all.size()].code();
      return;
    }
    case TypeCode::Enum: {
      // Near the end of the list, and different for neighbouring elements.
      const auto& vals = t.enumeration->values;
      *static_cast<std::uint16_t*>(v) =
          static_cast<std::uint16_t>(vals.size() - 1 - std::min<std::size_t>(n % 5, vals.size() - 1));
      return;
    }
    case TypeCode::Struct:
      for (const auto& f : t.structure->fields) fill_sample(*f.type, f.addr(v), seed);
      return;
    case TypeCode::Union: {
      const auto last = static_cast<std::uint16_t>(t.union_->variants.size() - 1);
      *t.union_->tag(v) = last;
      const auto& variant = t.union_->variants[last];
      if (variant.body) fill_sample(desc::TypeDesc{TypeCode::Struct, nullptr, variant.body}, variant.addr(v), seed);
      return;
    }
    case TypeCode::Optional: fill_sample(*t.element, t.optional->emplace(v), seed); return;
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map: {
      t.seq->clear(v);
      const unsigned count = t.code == TypeCode::List || t.code == TypeCode::Items ? 2 : 1;
      for (unsigned i = 0; i < count; ++i) {
        t.seq->append(v);
        const std::size_t at = t.seq->size(v) - 1;
        if (t.code == TypeCode::Items) *static_cast<std::uint32_t*>(t.seq->key(v, at)) = i;
        if (t.code == TypeCode::Map) fill_sample(*t.key, t.seq->key(v, at), seed);
        fill_sample(*t.element, t.seq->value(v, at), seed);
      }
      return;
    }
  }
}

}  // namespace v1::registry::testing
