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

#include "support/sample_walk.h"
#include "v1/registry/descriptor.h"
#include "v1/trc/event_type.h"

namespace v1::registry::testing {

inline void fill_sample(const desc::TypeDesc& t, void* v, unsigned& seed) {
  using desc::TypeCode;
  const auto count = [](TypeCode code) { return code == TypeCode::List || code == TypeCode::Items ? 2u : 1u; };
  support::fill_sample_walk(t, v, seed, count, [](const desc::TypeDesc& type, void* value, unsigned n) {
    switch (type.code) {
      case TypeCode::String: *static_cast<std::string*>(value) = fmt::format("s{:04}", n); return;
      case TypeCode::Socket: {
        auto& s = *static_cast<types::SocketAddr*>(value);
        s = types::SocketAddr{};
        s.addr.bytes = {127, 0, 0, static_cast<std::uint8_t>(n)};
        s.port = static_cast<std::uint16_t>(1000 + n);
        return;
      }
      case TypeCode::Blob: {
        // Only the hash is stored: the other parts stay unset.
        auto& b = *static_cast<types::BlobId*>(value);
        b = types::unset_blob_id();
        for (std::size_t i = 0; i < b.hash.size(); ++i) b.hash[i] = static_cast<std::uint8_t>(n + i);
        return;
      }
      case TypeCode::TraceKey: *static_cast<std::uint16_t*>(value) = static_cast<std::uint16_t>(96 - n % 97); return;
      case TypeCode::Event: {
        const auto all = v1::trc::EventType::all();
        *static_cast<std::uint16_t*>(value) = all[n % all.size()].code();
        return;
      }
      case TypeCode::Metric: *static_cast<std::uint16_t*>(value) = static_cast<std::uint16_t>(398 - n % 372); return;
      case TypeCode::Enum: {
        // Near the end of the list, and different for neighbouring elements.
        const auto& vals = type.enumeration->values;
        *static_cast<std::uint16_t*>(value) =
            static_cast<std::uint16_t>(vals.size() - 1 - std::min<std::size_t>(n % 5, vals.size() - 1));
        return;
      }
      default: return;
    }
  });
}

}  // namespace v1::registry::testing
