// Fills a registry record with values different from every default, walked
// over the descriptors: every optional present, two elements in every
// collection, the last variant of every union. Used by the suites that run
// over every registered kind.
#pragma once

#include <algorithm>
#include <string>

#include "v016/registry/descriptor.h"
#include "support/sample_walk.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"
#include "v016/types/blob_id.h"

namespace v016::registry::testing {

using support::fill_sample_walk;
using support::sample_objects;

inline void fill_sample(const desc::TypeDesc& t, void* v, unsigned& seed) {
  using desc::TypeCode;
  fill_sample_walk(t, v, seed, [](TypeCode) { return 2u; }, [](const desc::TypeDesc& type, void* value, unsigned n) {
    switch (type.code) {
      case TypeCode::String: *static_cast<std::string*>(value) = "s" + std::to_string(n); return;
      case TypeCode::Event: {
        const auto all = v016::trc::EventType::all();
        *static_cast<std::uint16_t*>(value) = all[n % all.size()].code();
        return;
      }
      case TypeCode::TraceKey: *static_cast<std::uint16_t*>(value) = static_cast<std::uint16_t>(n % v016::trc::kKeyCount); return;
      case TypeCode::Metric:
        *static_cast<std::uint16_t*>(value) = static_cast<std::uint16_t>(n % v016::trc::MetricType::kCount);
        return;
      case TypeCode::Blob: {
        // Only the hash survives the stored form, so only the hash differs
        // from the default.
        auto& blob = *static_cast<v016::types::BlobId*>(value);
        blob = v016::types::BlobId{};
        blob.hash.fill(static_cast<std::uint8_t>(n));
        blob.hash[0] = 0xB0;
        return;
      }
      case TypeCode::Socket: {
        // IPv4 and IPv6 by turns; no scope id, which the stored form drops.
        auto& s = *static_cast<generic::registry::types::SocketAddr*>(value);
        s = generic::registry::types::SocketAddr{};
        s.addr.v6 = n % 2 == 1;
        if (s.addr.v6) s.addr.bytes = {0x20, 0x01, 0x0D, 0xB8};
        else s.addr.bytes = {127, 0, 0, 1};
        s.addr.bytes[s.addr.size() - 1] = static_cast<std::uint8_t>(n);
        s.port = static_cast<std::uint16_t>(1000 + n);
        return;
      }
      case TypeCode::Enum: {
        // Near the end of the list, and different for neighbouring elements.
        const auto& vals = type.enumeration->values;
        std::size_t i = vals.size() - 1 - std::min<std::size_t>(n % 5, vals.size() - 1);
        while (vals[i].empty()) --i;
        *static_cast<std::uint16_t*>(value) = static_cast<std::uint16_t>(i);
        return;
      }
      default: return;
    }
  });
}

}  // namespace v016::registry::testing
