// The generic value of registry values over the descriptors: one entry per
// field in declaration order (absent optionals as null, or left out where
// the schema says so), unions with "@type" last, sets as objects of `true`,
// object lists keyed by item number, secrets masked unless shown.
#include <bit>

#include "generic/registry/descriptor_walk.h"
#include "generic/registry/types/datetime.h"
#include "generic/registry/types/ip.h"
#include "generic/registry/types/socket_addr.h"
#include "v016/registry/engine.h"
#include "v016/registry/secrets.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"
#include "v016/types/id.h"

namespace v016::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

using walk::as;

// The text a set member or map key is keyed by.
std::string key_text(const desc::TypeDesc& t, void* v) {
  switch (t.code) {
    case TypeCode::String: return std::move(as<std::string>(v));
    case TypeCode::Id: return v016::types::Id::to_base32(as<std::uint64_t>(v));
    case TypeCode::U64: return std::to_string(as<std::uint64_t>(v));
    case TypeCode::Enum: return std::string(t.enumeration->values[as<std::uint16_t>(v)]);
    case TypeCode::IpAddr: return types::format_ip_addr(as<types::IpAddr>(v));
    case TypeCode::IpMask: return types::format_ip_mask(as<types::IpAddrOrMask>(v));
    case TypeCode::Socket: return types::format_socket_addr(as<types::SocketAddr>(v));
    case TypeCode::Event: return std::string(v016::trc::EventType::from_code(as<std::uint16_t>(v))->name());
    case TypeCode::TraceKey: return std::string(v016::trc::key_name(v016::trc::Key{as<std::uint16_t>(v)}));
    case TypeCode::Metric: return std::string(v016::trc::MetricType::from_index(as<std::uint16_t>(v))->name());
    default: return {};
  }
}

JsonValue struct_value(const desc::StructDesc& s, void* v, JsonValue out) {
  for (const auto& f : s.fields) {
    void* fv = f.addr(v);
    if ((f.flags & desc::kFieldOmitAbsent) && f.type->code == TypeCode::Optional && !f.type->optional->has(fv))
      continue;
    JsonValue value = to_value(*f.type, fv);
    if (std::string* text = value.as_string(); text && (f.flags & desc::kFieldSecret))
      *text = mask_secret(std::move(*text));
    out.push(f.property, std::move(value));
  }
  return out;
}

}  // namespace

JsonValue to_value(const desc::TypeDesc& t, void* v) {
  switch (t.code) {
    case TypeCode::Bool: return JsonValue::boolean(as<bool>(v));
    case TypeCode::U64: return JsonValue::unsigned_number(as<std::uint64_t>(v));
    case TypeCode::I64: return JsonValue::signed_number(as<std::int64_t>(v));
    case TypeCode::F64: return JsonValue::float_number(as<double>(v));
    case TypeCode::Duration: return JsonValue::unsigned_number(as<types::Duration>(v).millis());
    case TypeCode::DateTime: return JsonValue::string(types::format_datetime(as<types::UtcDateTime>(v)));
    case TypeCode::String: return JsonValue::string(std::move(as<std::string>(v)));
    case TypeCode::Id: return JsonValue::id(as<std::uint64_t>(v));
    case TypeCode::IpAddr: return JsonValue::string(types::format_ip_addr(as<types::IpAddr>(v)));
    case TypeCode::IpMask: return JsonValue::string(types::format_ip_mask(as<types::IpAddrOrMask>(v)));
    case TypeCode::Socket: return JsonValue::string(types::format_socket_addr(as<types::SocketAddr>(v)));
    case TypeCode::Enum: return JsonValue::string(std::string(t.enumeration->values[as<std::uint16_t>(v)]));
    case TypeCode::Event:
      return JsonValue::string(std::string(v016::trc::EventType::from_code(as<std::uint16_t>(v))->name()));
    case TypeCode::TraceKey:
      return JsonValue::string(std::string(v016::trc::key_name(v016::trc::Key{as<std::uint16_t>(v)})));
    case TypeCode::Metric:
      return JsonValue::string(std::string(v016::trc::MetricType::from_index(as<std::uint16_t>(v))->name()));
    case TypeCode::Blob: return JsonValue::blob_id(as<v016::types::BlobId>(v));
    case TypeCode::Struct: return struct_value(*t.structure, v, JsonValue::object());
    case TypeCode::Union: {
      const auto& variant = t.union_->variants[*t.union_->tag(v)];
      JsonValue out = JsonValue::object();
      if (variant.body) out = struct_value(*variant.body, variant.addr(v), std::move(out));
      out.push(Property(0), JsonValue::string(std::string(variant.name)));
      return out;
    }
    case TypeCode::Optional:
      if (!t.optional->has(v)) return JsonValue::null();
      return to_value(*t.element, t.optional->get(v));
    case TypeCode::List:
    case TypeCode::Set: {
      JsonValue out = JsonValue::object();
      const std::size_t n = t.seq->size(v);
      for (std::size_t i = 0; i < n; ++i)
        out.push(key_text(*t.element, t.seq->value(v, i)), JsonValue::boolean(true));
      return out;
    }
    case TypeCode::Items: {
      JsonValue out = JsonValue::object();
      const std::size_t n = t.seq->size(v);
      for (std::size_t i = 0; i < n; ++i) {
        const auto number = *static_cast<std::uint32_t*>(t.seq->key(v, i));
        out.push(std::to_string(number), to_value(*t.element, t.seq->value(v, i)));
      }
      return out;
    }
    case TypeCode::Map: {
      JsonValue out = JsonValue::object();
      const std::size_t n = t.seq->size(v);
      for (std::size_t i = 0; i < n; ++i)
        out.push(key_text(*t.key, t.seq->key(v, i)), to_value(*t.element, t.seq->value(v, i)));
      return out;
    }
  }
  return JsonValue::null();
}

}  // namespace v016::registry::engine
