// Writing registry values in their JSON form, walked over the descriptors:
// every field of a structure (absent optional values as null), enumerations
// by name, ids and blob ids in their text forms, sets as objects mapping each
// member to true.
#include <cmath>

#include "generic/registry/descriptor_walk.h"
#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/types/socket_addr.h"
#include "v1/registry/types/text_forms.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"
#include "v1/trc/metric.h"
#include "v1/types/id.h"

namespace v1::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;
using platform::json::Json;

namespace {

using walk::as;
using walk::mut;

Json write_struct(const desc::StructDesc& s, const void* v) {
  Json out = Json::object();
  for (const auto& f : s.fields) out[std::string(f.name)] = write_json(*f.type, f.addr(mut(v)));
  return out;
}

}  // namespace

Json write_json(const desc::TypeDesc& t, const void* v) {
  switch (t.code) {
    case TypeCode::Bool: return as<bool>(v);
    case TypeCode::U64: return as<std::uint64_t>(v);
    case TypeCode::I64: return as<std::int64_t>(v);
    case TypeCode::F64: return std::isfinite(as<double>(v)) ? Json(as<double>(v)) : Json(nullptr);
    case TypeCode::String: return as<std::string>(v);
    case TypeCode::Id: return v1::types::Id::to_base32(as<std::uint64_t>(v));
    case TypeCode::DateTime: return types::format_datetime(as<types::UTCDateTime>(v));
    case TypeCode::Enum: return std::string(t.enumeration->values[as<std::uint16_t>(v)]);
    case TypeCode::Struct: return write_struct(*t.structure, v);
    case TypeCode::Union: {
      const auto* variant_ptr = &t.union_->variants[*t.union_->tag(mut(v))];
      if (variant_ptr->reads_as >= 0) variant_ptr = &t.union_->variants[variant_ptr->reads_as];
      const auto& variant = *variant_ptr;
      Json out = variant.body ? write_struct(*variant.body, variant.addr(mut(v))) : Json::object();
      out["@type"] = std::string(variant.name);
      return out;
    }
    case TypeCode::Optional:
      return t.optional->has(v) ? write_json(*t.element, t.optional->get(mut(v))) : Json(nullptr);
    case TypeCode::Set: {
      Json out = Json::object();
      for (std::size_t i = 0; i < t.seq->size(v); ++i) {
        Json member = write_json(*t.element, t.seq->value(mut(v), i));
        out[member.is_string() ? member.get<std::string>() : member.dump()] = true;
      }
      return out;
    }
    case TypeCode::List: {
      Json out = Json::array();
      for (std::size_t i = 0; i < t.seq->size(v); ++i) out.push_back(write_json(*t.element, t.seq->value(mut(v), i)));
      return out;
    }
    case TypeCode::Duration: return as<types::Duration>(v).millis();
    case TypeCode::IpAddr: return types::format_ip_addr(as<types::IpAddr>(v));
    case TypeCode::IpMask: return types::format_ip_mask(as<types::IpAddrOrMask>(v));
    case TypeCode::Items: {
      Json out = Json::object();
      for (std::size_t i = 0; i < t.seq->size(v); ++i)
        out[std::to_string(as<std::uint32_t>(t.seq->key(mut(v), i)))] = write_json(*t.element, t.seq->value(mut(v), i));
      return out;
    }
    case TypeCode::Map: {
      Json out = Json::object();
      for (std::size_t i = 0; i < t.seq->size(v); ++i) {
        Json key = write_json(*t.key, t.seq->key(mut(v), i));
        out[key.is_string() ? key.get<std::string>() : key.dump()] = write_json(*t.element, t.seq->value(mut(v), i));
      }
      return out;
    }
    case TypeCode::Event: {
      // The dotted name of the event type.
      auto event = v1::trc::EventType::from_code(as<std::uint16_t>(v));
      return event ? Json(std::string(event->name())) : Json(nullptr);
    }
    case TypeCode::Metric: {
      auto metric = v1::trc::MetricType::from_index(as<std::uint16_t>(v));
      return metric ? Json(std::string(metric->name())) : Json(nullptr);
    }
    case TypeCode::Socket: return types::format_socket_addr(as<types::SocketAddr>(v));
    case TypeCode::TraceKey: {
      const auto index = as<std::uint16_t>(v);
      return index < v1::trc::kKeyCount ? Json(std::string(v1::trc::key_name(v1::trc::Key{index}))) : Json(nullptr);
    }
    case TypeCode::Blob: return as<types::BlobId>(v).to_base32();
  }
  return nullptr;
}

}  // namespace v1::registry::engine
