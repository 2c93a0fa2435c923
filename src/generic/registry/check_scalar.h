// The per-value checks of the registry engines, written once over a
// version's rules (see validate_walk.h for the walk that calls them):
// required texts, ids and blob ids, the length of texts, duration, float
// and integer bounds, unset ids and date-times, the largest socket address,
// and the IPv4 address 0.0.0.0 where a field refuses it.
//
// `Rules` names what differs between the versions:
//   using Bound = ...;              the number type a MinValue/MaxValue finding carries
//   using BlobId = ...;             the version's blob id (missing when its hash is all zero)
//   static std::string id_text(std::uint64_t id);    an id in its text form
//   static constexpr bool kExactDurations;
//     true: a duration's maximum is compared to the nanosecond and its
//     MaxValue finding comes before its MinValue finding; false: a duration
//     is bounded by its whole milliseconds and MinValue comes first.
//   static constexpr bool kOneFloatBound;
//     true: a float below its minimum is not also checked against the maximum.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "generic/registry/types/datetime.h"
#include "generic/registry/types/ip.h"
#include "generic/registry/types/socket_addr.h"
#include "generic/registry/validate_walk.h"

namespace generic::registry::walk {

// Whether a duration lies above `max` milliseconds, to the nanosecond.
inline bool duration_above_millis(const types::Duration& d, std::int64_t max) {
  const auto ms = static_cast<__int128>(d.millis());
  return ms > max || (ms == max && d.nanos % 1000000 != 0);
}

// A number field's value for its bounds, as a signed 128-bit number so that
// every u64 and i64 compares exactly.
template <class TypeDesc>
std::optional<__int128> bounded_integer(const TypeDesc& t, const void* v) {
  using Code = decltype(t.code);
  switch (t.code) {
    case Code::U64: return as<std::uint64_t>(v);
    case Code::I64: return as<std::int64_t>(v);
    default: return std::nullopt;
  }
}

template <class Rules, class FieldDesc, class TypeDesc, class Errors>
void check_scalar(const FieldDesc& f, const TypeDesc& t, const void* v, Errors& out) {
  using Code = decltype(t.code);
  using Error = typename Errors::value_type;
  using Bound = typename Rules::Bound;
  const auto min_value = [&](std::int64_t n) { out.push_back(Error::min_value(f.property, static_cast<Bound>(n))); };
  const auto max_value = [&](std::int64_t n) { out.push_back(Error::max_value(f.property, static_cast<Bound>(n))); };
  const auto& checks = f.checks;

  const bool missing =
      walk::missing(t, v) || (t.code == Code::Blob && walk::missing_blob(as<typename Rules::BlobId>(v)));
  if (checks.required && missing) out.push_back(Error::required(f.property));
  if (checks.max_len > 0 && t.code == Code::String && as<std::string>(v).size() > checks.max_len)
    out.push_back(Error::max_length(f.property, checks.max_len));

  if (t.code == Code::Duration) {
    // A duration shorter than min_millis is Invalid with its milliseconds;
    // its MinValue finding gives min_value when the field has one, else
    // min_millis.
    const auto& d = as<types::Duration>(v);
    const auto ms = d.millis();
    const bool short_of_min = checks.min_millis > 0 && ms < checks.min_millis;
    if (short_of_min) out.push_back(Error::invalid(f.property, std::to_string(ms)));
    const bool below_min = checks.min_value && static_cast<__int128>(ms) < *checks.min_value;
    if constexpr (Rules::kExactDurations) {
      if (checks.max_value && duration_above_millis(d, *checks.max_value)) max_value(*checks.max_value);
      if (short_of_min && !checks.min_value) min_value(checks.min_millis);
      else if (below_min) min_value(*checks.min_value);
    } else {
      if (short_of_min && !checks.min_value) min_value(checks.min_millis);
      if (below_min) min_value(*checks.min_value);
      if (checks.max_value && static_cast<__int128>(ms) > *checks.max_value) max_value(*checks.max_value);
    }
    return;
  }
  if (t.code == Code::F64) {
    // Not-a-number is not at most the maximum, so it exceeds every maximum.
    const double x = as<double>(v);
    const bool below = checks.min_value && x < static_cast<double>(*checks.min_value);
    if (below) min_value(*checks.min_value);
    if ((!below || !Rules::kOneFloatBound) && checks.max_value && !(x <= static_cast<double>(*checks.max_value)))
      max_value(*checks.max_value);
    return;
  }
  if (auto n = walk::bounded_integer(t, v)) {
    if (checks.min_value && *n < *checks.min_value) min_value(*checks.min_value);
    if (checks.max_value && *n > *checks.max_value) max_value(*checks.max_value);
  }
  if (checks.not_max) {
    // The all-ones id, the largest date-time and the largest socket address
    // (255.255.255.255:65535) are invalid, shown in their text forms.
    if (t.code == Code::Id && as<std::uint64_t>(v) == types::kUnsetId)
      out.push_back(Error::invalid(f.property, Rules::id_text(types::kUnsetId)));
    if (t.code == Code::DateTime && as<types::UtcDateTime>(v) == std::numeric_limits<std::int64_t>::max())
      out.push_back(Error::invalid(f.property, types::format_datetime(as<types::UtcDateTime>(v))));
    if (t.code == Code::Socket) {
      const auto& a = as<types::SocketAddr>(v);
      if (!a.addr.v6 && a.port == 0xFFFF &&
          std::all_of(a.addr.bytes.begin(), a.addr.bytes.begin() + 4, [](std::uint8_t b) { return b == 0xFF; }))
        out.push_back(Error::invalid(f.property, types::format_socket_addr(a)));
    }
  }
  if (checks.not_any_ipv4 && t.code == Code::IpMask) {
    // An IPv4 network whose address is 0.0.0.0, whatever its prefix.
    const auto& net = as<types::IpAddrOrMask>(v);
    if (walk::any_ipv4(net)) out.push_back(Error::invalid(f.property, types::format_ip_mask(net)));
  }
  if (checks.not_any_ipv4 && t.code == Code::IpAddr) {
    // The IPv4 address 0.0.0.0; the IPv6 unspecified address passes.
    const auto& addr = as<types::IpAddr>(v);
    if (walk::any_ipv4(types::IpAddrOrMask{addr, {}}))
      out.push_back(Error::invalid(f.property, types::format_ip_addr(addr)));
  }
}

}  // namespace generic::registry::walk
