// Validation of registry values over the descriptors: each field's checks
// in declaration order (required texts and ids of the value or of each
// element, the length of texts, then bounds, with the checks of nested
// structures, unions and list elements; then the minimum and maximum count
// of a collection). Every finding is appended; nothing stops early.
#include <limits>

#include "generic/registry/validate_walk.h"
#include "v1/registry/engine.h"
#include "v1/registry/types/socket_addr.h"
#include "v1/registry/types/text_forms.h"
#include "v1/types/id.h"

namespace v1::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

using walk::as;

// A number for its bounds, as a signed 128-bit number so that every u64 and
// i64 compares exactly.
std::optional<__int128> bounded(const desc::TypeDesc& t, const void* v) {
  switch (t.code) {
    case TypeCode::U64: return as<std::uint64_t>(v);
    case TypeCode::I64: return as<std::int64_t>(v);
    default: return std::nullopt;
  }
}

// Whether a duration lies above `max` milliseconds, to the nanosecond.
bool above_millis(const types::Duration& d, std::int64_t max) {
  const auto ms = static_cast<__int128>(d.millis());
  return ms > max || (ms == max && d.nanos % 1000000 != 0);
}

void check_scalar(const desc::FieldDesc& f, const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  const bool missing = walk::missing(t, v) || (t.code == TypeCode::Blob && walk::missing_blob(as<types::BlobId>(v)));
  if (f.checks.required && missing) out.push_back(ValidationError::required(f.property));
  if (f.checks.max_len > 0 && t.code == TypeCode::String && as<std::string>(v).size() > f.checks.max_len)
    out.push_back(ValidationError::max_length(f.property, f.checks.max_len));
  if (t.code == TypeCode::Duration) {
    // Durations with a lower bound: Invalid with the milliseconds, then the
    // upper bound, then MinValue (the field's minimum value when it has one,
    // else the bound of the Invalid entry).
    const auto& d = as<types::Duration>(v);
    const bool short_of_min = f.checks.min_millis > 0 && d.millis() < f.checks.min_millis;
    if (short_of_min) out.push_back(ValidationError::invalid(f.property, std::to_string(d.millis())));
    if (f.checks.max_value && above_millis(d, *f.checks.max_value))
      out.push_back(ValidationError::max_value(f.property, *f.checks.max_value));
    if (short_of_min && !f.checks.min_value) out.push_back(ValidationError::min_value(f.property, f.checks.min_millis));
    else if (f.checks.min_value && static_cast<__int128>(d.millis()) < *f.checks.min_value)
      out.push_back(ValidationError::min_value(f.property, *f.checks.min_value));
    return;
  }
  if (t.code == TypeCode::F64) {
    // Floating-point bounds: NaN lies above every maximum.
    const double x = as<double>(v);
    if (f.checks.min_value && x < static_cast<double>(*f.checks.min_value))
      out.push_back(ValidationError::min_value(f.property, *f.checks.min_value));
    if (f.checks.max_value && !(x <= static_cast<double>(*f.checks.max_value)))
      out.push_back(ValidationError::max_value(f.property, *f.checks.max_value));
    return;
  }
  if (auto n = bounded(t, v)) {
    if (f.checks.min_value && *n < *f.checks.min_value)
      out.push_back(ValidationError::min_value(f.property, *f.checks.min_value));
    if (f.checks.max_value && *n > *f.checks.max_value)
      out.push_back(ValidationError::max_value(f.property, *f.checks.max_value));
  }
  if (f.checks.not_max) {
    // The all-ones id and the largest date-time are invalid, shown in their
    // text forms.
    if (t.code == TypeCode::Id && as<std::uint64_t>(v) == types::kUnsetId)
      out.push_back(ValidationError::invalid(f.property, v1::types::Id::to_base32(types::kUnsetId)));
    if (t.code == TypeCode::DateTime && as<types::UTCDateTime>(v) == std::numeric_limits<std::int64_t>::max())
      out.push_back(ValidationError::invalid(f.property, types::format_datetime(as<types::UTCDateTime>(v))));
    // The largest socket address, 255.255.255.255:65535, shown as its text.
    if (t.code == TypeCode::Socket) {
      const auto& a = as<types::SocketAddr>(v);
      const bool all_ones = !a.addr.v6 && a.addr.bytes[0] == 0xFF && a.addr.bytes[1] == 0xFF &&
                            a.addr.bytes[2] == 0xFF && a.addr.bytes[3] == 0xFF && a.port == 0xFFFF;
      if (all_ones) out.push_back(ValidationError::invalid(f.property, types::format_socket_addr(a)));
    }
  }
  if (f.checks.not_any_ipv4 && t.code == TypeCode::IpMask) {
    // An IPv4 network whose address is 0.0.0.0, whatever its prefix.
    const auto& net = as<types::IpAddrOrMask>(v);
    if (walk::any_ipv4(net)) out.push_back(ValidationError::invalid(f.property, types::format_ip_mask(net)));
  }
  if (f.checks.not_any_ipv4 && t.code == TypeCode::IpAddr) {
    // The IPv4 address 0.0.0.0; the IPv6 unspecified address passes.
    const auto& addr = as<types::IpAddr>(v);
    if (walk::any_ipv4(types::IpAddrOrMask{addr, {}}))
      out.push_back(ValidationError::invalid(f.property, types::format_ip_addr(addr)));
  }
}

}  // namespace

void validate(const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  walk::validate(t, v, out, check_scalar);
}

}  // namespace v1::registry::engine
