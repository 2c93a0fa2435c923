// Reading registry values from their JSON form, walked over the descriptors.
// Objects are visited in key order (the parsed value keeps its members
// sorted), and the first member that fails ends the read with its error.
#include <chrono>
#include <limits>
#include <map>

#include "generic/registry/json_walk.h"
#include "generic/registry/types/datetime.h"
#include "generic/registry/types/ip.h"
#include "generic/registry/types/socket_addr.h"
#include "generic/registry/types/white_space.h"
#include "platform/json/json.h"
#include "v016/registry/engine.h"
#include "v016/registry/enum_names.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"
#include "v016/types/blob_id.h"
#include "v016/types/id.h"

namespace v016::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;
using platform::json::Json;

namespace {

using Result = std::optional<ReadError>;

// What a non-string gives for the values parsed from a text (ids, date-times
// and addresses).
constexpr std::string_view kBorrowedString = "a borrowed string";

using walk::as;

// The registry's id readers also take the capitals K to Z as their small
// letters (A to J stay outside the alphabet).
std::optional<std::uint64_t> read_element_to_string(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'K' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto id = v016::types::Id::from_base32(folded);
  if (!id) return std::nullopt;
  return id->value();
}

Result read_struct_array(const desc::StructDesc& s, const Json& arr, std::size_t first, void* value,
                         const ReadContext& ctx, bool union_body) {
  return walk::read_struct_array(s, arr, first, value, ctx, union_body, read_json);
}

// Date-times that default to the time of reading take it throughout the
// record, in the structures and union bodies of fields the JSON leaves out
// too (the walk sets only the not given fields of the structure it reads).
// Fields the JSON gives are read over these values.
void preset_times(const desc::StructDesc& s, void* value, types::UtcDateTime now) {
  for (const auto& f : s.fields) {
    void* fv = f.addr(value);
    if (f.flags & desc::kFieldDefaultNow) {
      as<types::UtcDateTime>(fv) = now;
    } else if (f.type->code == TypeCode::Struct) {
      preset_times(*f.type->structure, fv, now);
    } else if (f.type->code == TypeCode::Union) {
      const auto& variant = f.type->union_->variants[*f.type->union_->tag(fv)];
      if (variant.body && variant.addr) preset_times(*variant.body, variant.addr(fv), now);
    }
  }
}

Result read_struct(const desc::StructDesc& s, const Json& json, void* value, const ReadContext& ctx,
                   bool union_body) {
  if (!json.is_array() && !json.is_object()) return ReadError::invalid_type(json, "struct " + std::string(s.name));
  preset_times(s, value, ctx.now);
  if (json.is_array()) return read_struct_array(s, json, 0, value, ctx, union_body);
  return walk::read_struct_object(s, json, value, ctx, read_json);
}

// The variant that a "@type" value names.
std::optional<std::uint16_t> read_tag(const desc::UnionDesc& u, const Json& tag, const ReadContext& ctx,
                                      Result& err) {
  if (tag.is_string()) {
    auto i = walk::variant_named(u, tag.get_ref<const std::string&>());
    if (i) return *i;
    err = std::move(i.error());
    return std::nullopt;
  }
  if ((u.tag_index || ctx.buffered) && tag.is_number_unsigned()) {
    const auto i = tag.get<std::uint64_t>();
    if (i < u.variants.size()) return static_cast<std::uint16_t>(i);
    err = ReadError::invalid_value(tag, "variant index 0 <= i < " + std::to_string(u.variants.size()));
    return std::nullopt;
  }
  err = ReadError::invalid_type(tag, "variant identifier");
  return std::nullopt;
}

Result read_union(const desc::UnionDesc& u, const Json& json, void* value, const ReadContext& ctx) {
  Result err;
  ReadContext body_ctx = ctx;
  body_ctx.buffered = true;
  if (json.is_object()) {
    auto it = json.find("@type");
    if (it == json.end()) return ReadError::missing_field("@type");
    if (ctx.duplicates && ctx.duplicates->contains(json, "@type")) return ReadError::duplicate_field("@type");
    auto tag = read_tag(u, *it, ctx, err);
    if (!tag) return err;
    // A field's default may preset a body; what the JSON leaves out is the
    // body's own default, not the preset value.
    u.reset(value);
    *u.tag(value) = *tag;
    const auto& variant = u.variants[*tag];
    if (variant.body == nullptr) return std::nullopt;
    return read_struct(*variant.body, json, variant.addr(value), body_ctx, true);
  }
  if (json.is_array()) {
    if (json.empty()) return ReadError::missing_field("@type");
    auto tag = read_tag(u, json[0], ctx, err);
    if (!tag) return err;
    u.reset(value);
    *u.tag(value) = *tag;
    const auto& variant = u.variants[*tag];
    if (variant.body == nullptr) {
      if (json.size() > 1) return ReadError::invalid_length(json.size() - 1, "0 elements in sequence");
      return std::nullopt;
    }
    // As in the object form: dates left out take the time of reading, in
    // the body's nested structures and unions too.
    preset_times(*variant.body, variant.addr(value), ctx.now);
    return read_struct_array(*variant.body, json, 1, variant.addr(value), body_ctx, true);
  }
  return ReadError::invalid_type(json, "internally tagged enum " + std::string(u.name));
}

ReadError bad_key(const std::string& key) { return ReadError::custom("invalid map key: " + key); }

// One member name of a set, read as an element of type `t` into `out`.
// Returns false (with `err` set) when the name does not read.
Result read_set_key(const desc::TypeDesc& t, const std::string& key, void* out) {
  switch (t.code) {
    case TypeCode::String: {
      auto trimmed = types::trim_white_space(key);
      if (trimmed.empty()) return bad_key(key);
      as<std::string>(out) = std::string(trimmed);
      return std::nullopt;
    }
    case TypeCode::Id: {
      auto id = read_element_to_string(key);
      if (!id) return bad_key(key);
      as<std::uint64_t>(out) = *id;
      return std::nullopt;
    }
    case TypeCode::U64: {
      // A decimal number, optionally after "+".
      std::string_view digits(key);
      if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
      if (digits.empty()) return bad_key(key);
      std::uint64_t n = 0;
      for (char c : digits) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (c < '0' || c > '9' || n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return bad_key(key);
        n = n * 10 + d;
      }
      as<std::uint64_t>(out) = n;
      return std::nullopt;
    }
    case TypeCode::Enum: {
      const int i = desc::find_enum_value(*t.enumeration, key);
      if (i < 0) return bad_key(key);
      as<std::uint16_t>(out) = static_cast<std::uint16_t>(i);
      return std::nullopt;
    }
    case TypeCode::Event: {
      auto event = v016::trc::EventType::try_parse(key);
      if (!event) return bad_key(key);
      as<std::uint16_t>(out) = event->code();
      return std::nullopt;
    }
    case TypeCode::Metric: {
      auto metric = v016::trc::MetricType::try_parse(key);
      if (!metric) return bad_key(key);
      as<std::uint16_t>(out) = metric->index();
      return std::nullopt;
    }
    case TypeCode::IpMask: {
      auto net = types::parse_ip_mask(key);
      if (!net) return bad_key(key);
      as<types::IpAddrOrMask>(out) = *net;
      return std::nullopt;
    }
    case TypeCode::Socket: {
      auto addr = types::parse_socket_addr(key);
      if (!addr) return bad_key(key);
      as<types::SocketAddr>(out) = *addr;
      return std::nullopt;
    }
    default:
      return bad_key(key);
  }
}

bool same_element(const desc::TypeDesc& t, void* a, void* b) {
  switch (t.code) {
    case TypeCode::String: return as<std::string>(a) == as<std::string>(b);
    case TypeCode::Id:
    case TypeCode::U64: return as<std::uint64_t>(a) == as<std::uint64_t>(b);
    case TypeCode::Enum:
    case TypeCode::Event:
    case TypeCode::Metric: return as<std::uint16_t>(a) == as<std::uint16_t>(b);
    case TypeCode::IpMask: return as<types::IpAddrOrMask>(a) == as<types::IpAddrOrMask>(b);
    case TypeCode::Socket: return as<types::SocketAddr>(a) == as<types::SocketAddr>(b);
    default: return false;
  }
}

Result read_set(const desc::TypeDesc& t, const Json& json, void* value) {
  if (!json.is_object()) return ReadError::invalid_type(json, "a map of string keys to booleans or nulls");
  t.seq->clear(value);
  t.seq->reserve(value, json.size());
  for (auto it = json.begin(); it != json.end(); ++it) {
    const Json& member = it.value();
    if (member.is_null() || (member.is_boolean() && !member.get<bool>())) continue;
    if (!member.is_boolean()) return ReadError::invalid_type(member, "a boolean");
    void* elem = t.seq->append(value);
    if (auto e = read_set_key(*t.element, it.key(), elem)) return e;
    const std::size_t last = t.seq->size(value) - 1;
    for (std::size_t i = 0; i < last; ++i) {
      if (same_element(*t.element, t.seq->value(value, i), elem)) {
        t.seq->erase(value, last);
        break;
      }
    }
  }
  return std::nullopt;
}

Result read_items(const desc::TypeDesc& t, const Json& json, void* value, const ReadContext& ctx) {
  if (!json.is_object()) return ReadError::invalid_type(json, "a map of string keys to values");
  t.seq->clear(value);
  for (auto it = json.begin(); it != json.end(); ++it) {
    auto number = walk::item_number(it.key());
    if (!number) return ReadError::custom("invalid integer key: " + it.key());
    t.seq->append(value);
    const std::size_t at = t.seq->size(value) - 1;
    *static_cast<std::uint32_t*>(t.seq->key(value, at)) = *number;
    if (auto e = read_json(*t.element, it.value(), t.seq->value(value, at), ctx)) return e;
  }
  t.seq->normalize(value);
  return std::nullopt;
}

}  // namespace

std::optional<ReadError> read_json(const desc::TypeDesc& t, const Json& json, void* v, const ReadContext& ctx) {
  switch (t.code) {
    case TypeCode::Bool:
      if (!json.is_boolean()) return ReadError::invalid_type(json, "a boolean");
      as<bool>(v) = json.get<bool>();
      return std::nullopt;
    case TypeCode::U64:
      if (json.is_number_unsigned()) {
        as<std::uint64_t>(v) = json.get<std::uint64_t>();
        return std::nullopt;
      }
      if (json.is_number_integer()) {
        if (json.get<std::int64_t>() >= 0) {
          as<std::uint64_t>(v) = static_cast<std::uint64_t>(json.get<std::int64_t>());
          return std::nullopt;
        }
        return ReadError::invalid_value(json, "u64");
      }
      return ReadError::invalid_type(json, "u64");
    case TypeCode::I64:
      if (json.is_number_unsigned()) {
        const auto u = json.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
          return ReadError::invalid_value(json, "i64");
        as<std::int64_t>(v) = static_cast<std::int64_t>(u);
        return std::nullopt;
      }
      if (json.is_number_integer()) {
        as<std::int64_t>(v) = json.get<std::int64_t>();
        return std::nullopt;
      }
      return ReadError::invalid_type(json, "i64");
    case TypeCode::F64:
      if (!json.is_number()) return ReadError::custom("invalid Float");
      as<double>(v) = json.get<double>();
      return std::nullopt;
    case TypeCode::Duration:
      if (json.is_number_unsigned() || (json.is_number_integer() && json.get<std::int64_t>() >= 0)) {
        as<types::Duration>(v) = types::Duration::from_millis(json.get<std::uint64_t>());
        return std::nullopt;
      }
      return ReadError::custom("invalid Duration");
    case TypeCode::DateTime: {
      if (!json.is_string()) return ReadError::invalid_type(json, kBorrowedString);
      auto t2 = types::parse_datetime(json.get_ref<const std::string&>());
      if (!t2) return ReadError::custom("invalid DateTime");
      as<types::UtcDateTime>(v) = *t2;
      return std::nullopt;
    }
    case TypeCode::String:
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      as<std::string>(v) = json.get<std::string>();
      return std::nullopt;
    case TypeCode::Id: {
      if (!json.is_string()) return ReadError::invalid_type(json, kBorrowedString);
      auto id = read_element_to_string(json.get_ref<const std::string&>());
      if (!id) return ReadError::custom("invalid JMAP ID");
      as<std::uint64_t>(v) = *id;
      return std::nullopt;
    }
    case TypeCode::IpAddr: {
      if (!json.is_string()) return ReadError::invalid_type(json, kBorrowedString);
      auto a = types::parse_ip_addr(json.get_ref<const std::string&>());
      if (!a) return ReadError::custom("invalid IpAddr");
      as<types::IpAddr>(v) = *a;
      return std::nullopt;
    }
    case TypeCode::IpMask: {
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      auto a = types::parse_ip_mask(json.get_ref<const std::string&>());
      if (!a) return ReadError::custom("invalid IpAddrOrMask");
      as<types::IpAddrOrMask>(v) = *a;
      return std::nullopt;
    }
    case TypeCode::Socket: {
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      auto a = types::parse_socket_addr(json.get_ref<const std::string&>());
      if (!a) return ReadError::custom("invalid SocketAddr");
      as<types::SocketAddr>(v) = *a;
      return std::nullopt;
    }
    case TypeCode::Enum: {
      if (!json.is_string())
        return ReadError::invalid_type(json, t.enumeration->read_as_text ? "a string" : "variant identifier");
      const auto& name = json.get_ref<const std::string&>();
      const int i = desc::find_enum_value(*t.enumeration, name);
      if (i < 0) return ReadError::unknown_variant(name, {});
      as<std::uint16_t>(v) = static_cast<std::uint16_t>(i);
      return std::nullopt;
    }
    case TypeCode::Event: {
      if (!json.is_string()) return ReadError::invalid_type(json, kBorrowedString);
      auto event = v016::trc::EventType::try_parse(json.get_ref<const std::string&>());
      if (!event) return ReadError::unknown_variant(json.get_ref<const std::string&>(), {});
      as<std::uint16_t>(v) = event->code();
      return std::nullopt;
    }
    case TypeCode::Metric: {
      if (!json.is_string()) return ReadError::invalid_type(json, kBorrowedString);
      auto metric = v016::trc::MetricType::try_parse(json.get_ref<const std::string&>());
      if (!metric) return ReadError::unknown_variant(json.get_ref<const std::string&>(), {});
      as<std::uint16_t>(v) = metric->index();
      return std::nullopt;
    }
    case TypeCode::TraceKey: {
      // The key's name is taken as an owned text: "a string", not the
      // borrowed one of event names and dates.
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      auto key = v016::trc::try_parse_key(json.get_ref<const std::string&>());
      if (!key) return ReadError::unknown_variant(json.get_ref<const std::string&>(), {});
      as<std::uint16_t>(v) = static_cast<std::uint16_t>(*key);
      return std::nullopt;
    }
    case TypeCode::Blob: return walk::read_blob_id(json, as<v016::types::BlobId>(v));
    case TypeCode::Struct:
    case TypeCode::Union: {
      // Each structure or union is one level; types that hold lists of
      // themselves could otherwise nest past any stack.
      if (ctx.depth >= kMaxNesting) return ReadError::custom("recursion limit exceeded");
      ReadContext inner = ctx;
      ++inner.depth;
      if (t.code == TypeCode::Union) return read_union(*t.union_, json, v, inner);
      // The value read replaces a preset default whole. Read from a union's
      // copy of its members, a structure given as a too long sequence names
      // its field count, as a union body does.
      t.structure->reset(v);
      return read_struct(*t.structure, json, v, inner, ctx.buffered);
    }
    case TypeCode::Optional:
      if (json.is_null()) {
        t.optional->reset(v);
        return std::nullopt;
      }
      return read_json(*t.element, json, t.optional->emplace(v), ctx);
    case TypeCode::List:
    case TypeCode::Set: return read_set(t, json, v);
    case TypeCode::Items: return read_items(t, json, v, ctx);
    case TypeCode::Map: return walk::read_map(t, json, v, ctx, read_json);
  }
  return ReadError::custom("unsupported value type");
}

}  // namespace v016::registry::engine
