// Validation of registry values over the descriptors: each field's checks
// in declaration order (minimum counts, then required texts and ids of the
// value or of each element, then bounds), then the checks of nested
// structures, unions and list elements. Every finding is appended; nothing
// stops early.
#include <limits>

#include "v1/registry/engine.h"
#include "v1/registry/types/text_forms.h"
#include "v1/types/id.h"

namespace v1::registry::engine {

using desc::TypeCode;

namespace {

template <class T>
const T& as(const void* p) {
  return *static_cast<const T*>(p);
}

void* mut(const void* p) { return const_cast<void*>(p); }

// The required rule on one scalar: empty texts and the all-ones id are
// missing.
bool missing(const desc::TypeDesc& t, const void* v) {
  if (t.code == TypeCode::String) return as<std::string>(v).empty();
  if (t.code == TypeCode::Id) return as<std::uint64_t>(v) == types::kUnsetId;
  return false;
}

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
  if (f.checks.required && missing(t, v)) out.push_back(ValidationError::required(f.property));
  if (t.code == TypeCode::Duration) {
    // Durations with a lower bound: Invalid with the milliseconds, then the
    // upper bound, then MinValue.
    const auto& d = as<types::Duration>(v);
    const bool short_of_min = f.checks.min_millis > 0 && d.millis() < f.checks.min_millis;
    if (short_of_min) out.push_back(ValidationError::invalid(f.property, std::to_string(d.millis())));
    if (f.checks.max_value && above_millis(d, *f.checks.max_value))
      out.push_back(ValidationError::max_value(f.property, *f.checks.max_value));
    if (short_of_min) out.push_back(ValidationError::min_value(f.property, f.checks.min_millis));
    else if (f.checks.min_value && static_cast<__int128>(d.millis()) < *f.checks.min_value)
      out.push_back(ValidationError::min_value(f.property, *f.checks.min_value));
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
  }
  if (f.checks.not_any_ipv4 && t.code == TypeCode::IpMask) {
    // An IPv4 network whose address is 0.0.0.0, whatever its prefix.
    const auto& net = as<types::IpAddrOrMask>(v);
    if (!net.addr.v6 && net.addr.bytes[0] == 0 && net.addr.bytes[1] == 0 && net.addr.bytes[2] == 0 &&
        net.addr.bytes[3] == 0)
      out.push_back(ValidationError::invalid(f.property, types::format_ip_mask(net)));
  }
}

void check_field(const desc::FieldDesc& f, const void* v, ValidationErrors& out) {
  const desc::TypeDesc& t = *f.type;
  switch (t.code) {
    case TypeCode::Optional:
      if (t.optional->has(v)) {
        const void* inner = t.optional->get(mut(v));
        check_scalar(f, *t.element, inner, out);
        validate(*t.element, inner, out);
      }
      return;
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map: {
      const std::size_t n = t.seq->size(v);
      if (f.checks.min_len > 0 && n < f.checks.min_len)
        out.push_back(ValidationError::min_length(f.property, f.checks.min_len));
      for (std::size_t i = 0; i < n; ++i) {
        const void* elem = t.seq->value(mut(v), i);
        check_scalar(f, *t.element, elem, out);
        validate(*t.element, elem, out);
      }
      return;
    }
    default:
      check_scalar(f, t, v, out);
      validate(t, v, out);
      return;
  }
}

void validate_struct(const desc::StructDesc& s, const void* v, ValidationErrors& out) {
  for (const auto& f : s.fields) check_field(f, f.addr(mut(v)), out);
}

}  // namespace

void validate(const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  switch (t.code) {
    case TypeCode::Struct: validate_struct(*t.structure, v, out); return;
    case TypeCode::Union: {
      const auto& variant = t.union_->variants[*t.union_->tag(mut(v))];
      if (variant.body && variant.addr) validate_struct(*variant.body, variant.addr(mut(v)), out);
      return;
    }
    default: return;
  }
}

}  // namespace v1::registry::engine
