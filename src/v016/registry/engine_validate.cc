// Validation of registry values over the descriptors: each field's checks
// in declaration order (required texts and ids, minimum counts, unset ids
// and date-times), then the checks of nested structures, unions and list
// elements. Every finding is appended; nothing stops early.
#include <algorithm>
#include <limits>

#include "generic/registry/types/datetime.h"
#include "generic/registry/types/ip.h"
#include "generic/registry/types/socket_addr.h"
#include "generic/registry/validate_walk.h"
#include "v016/registry/engine.h"
#include "v016/types/blob_id.h"
#include "v016/types/id.h"

namespace v016::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

using walk::as;

// The value of a number or duration field for its bounds, as a signed
// 128-bit number so that every u64 and i64 compares exactly.
std::optional<__int128> bounded(const desc::TypeDesc& t, const void* v) {
  switch (t.code) {
    case TypeCode::U64: return as<std::uint64_t>(v);
    case TypeCode::I64: return as<std::int64_t>(v);
    case TypeCode::Duration: return as<types::Duration>(v).millis();
    default: return std::nullopt;
  }
}

bool missing_blob(const desc::TypeDesc& t, const void* v) {
  return t.code == TypeCode::Blob && walk::missing_blob(as<v016::types::BlobId>(v));
}

void check_scalar(const desc::FieldDesc& f, const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  if (f.checks.required && (walk::missing(t, v) || missing_blob(t, v)))
    out.push_back(ValidationError::required(f.property));
  if (f.checks.max_len > 0 && t.code == TypeCode::String && as<std::string>(v).size() > f.checks.max_len)
    out.push_back(ValidationError::max_length(f.property, f.checks.max_len));
  // A duration shorter than min_millis is Invalid with its milliseconds;
  // the MinValue finding that follows gives min_value when the field has
  // one (checked with the bounds below), else min_millis.
  if (f.checks.min_millis > 0 && t.code == TypeCode::Duration) {
    const auto ms = as<types::Duration>(v).millis();
    if (ms < f.checks.min_millis) {
      out.push_back(ValidationError::invalid(f.property, std::to_string(ms)));
      if (!f.checks.min_value) out.push_back(ValidationError::min_value(f.property, f.checks.min_millis));
    }
  }
  if (t.code == TypeCode::F64) {
    // A number that is not at most the maximum (not-a-number included)
    // exceeds it; only a number below the minimum is below it.
    const double x = as<double>(v);
    if (f.checks.min_value && x < static_cast<double>(*f.checks.min_value))
      out.push_back(ValidationError::min_value(f.property, static_cast<std::uint64_t>(*f.checks.min_value)));
    else if (f.checks.max_value && !(x <= static_cast<double>(*f.checks.max_value)))
      out.push_back(ValidationError::max_value(f.property, static_cast<std::uint64_t>(*f.checks.max_value)));
  }
  if (auto n = bounded(t, v)) {
    if (f.checks.min_value && *n < *f.checks.min_value)
      out.push_back(ValidationError::min_value(f.property, static_cast<std::uint64_t>(*f.checks.min_value)));
    if (f.checks.max_value && *n > *f.checks.max_value)
      out.push_back(ValidationError::max_value(f.property, static_cast<std::uint64_t>(*f.checks.max_value)));
  }
  if (f.checks.not_max) {
    if (t.code == TypeCode::Id && as<std::uint64_t>(v) == types::kUnsetId)
      out.push_back(ValidationError::invalid(f.property, v016::types::Id::to_base32(types::kUnsetId)));
    if (t.code == TypeCode::DateTime && as<types::UtcDateTime>(v) == std::numeric_limits<std::int64_t>::max())
      out.push_back(ValidationError::invalid(f.property, types::format_datetime(as<types::UtcDateTime>(v))));
    // The largest socket address: 255.255.255.255:65535.
    if (t.code == TypeCode::Socket) {
      const auto& a = as<types::SocketAddr>(v);
      if (!a.addr.v6 && a.port == 0xFFFF &&
          std::all_of(a.addr.bytes.begin(), a.addr.bytes.begin() + 4, [](std::uint8_t b) { return b == 0xFF; }))
        out.push_back(ValidationError::invalid(f.property, types::format_socket_addr(a)));
    }
  }
  if (f.checks.not_any_ipv4 && t.code == TypeCode::IpMask) {
    const auto& net = as<types::IpAddrOrMask>(v);
    if (walk::any_ipv4(net)) out.push_back(ValidationError::invalid(f.property, types::format_ip_mask(net)));
  }
  // An address: the IPv4 address 0.0.0.0 (the IPv6 address :: passes).
  if (f.checks.not_any_ipv4 && t.code == TypeCode::IpAddr) {
    const auto& a = as<types::IpAddr>(v);
    if (walk::any_ipv4(types::IpAddrOrMask{a, {}}))
      out.push_back(ValidationError::invalid(f.property, types::format_ip_addr(a)));
  }
}

}  // namespace

void validate(const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  walk::validate(t, v, out, check_scalar);
}

}  // namespace v016::registry::engine
