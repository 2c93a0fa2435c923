// Reading registry values from their JSON form, walked over the descriptors.
// Objects are visited in key order (the parsed value keeps its members
// sorted); keys a structure does not name are ignored; the first value that
// fails ends the read with its error.
#include <algorithm>
#include <expected>
#include <limits>
#include <unordered_set>

#include "generic/registry/json_walk.h"
#include "generic/registry/types/white_space.h"
#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/types/socket_addr.h"
#include "v1/registry/types/text_forms.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"
#include "v1/trc/metric.h"
#include "v1/types/id.h"

namespace v1::registry::engine {

static_assert(kMaxNesting == platform::json::kMaxDepth, "a value read or decoded must write as a text that reads back");

namespace walk = generic::registry::walk;

using desc::TypeCode;
using platform::json::Json;

namespace {

using Result = std::optional<ReadError>;

using walk::as;

Result read_struct(const desc::StructDesc& s, const Json& json, void* value, const ReadContext& ctx) {
  // Inside a union's body a structure's too long array names its field
  // count, as the body itself does.
  if (!json.is_array() && !json.is_object()) return ReadError::invalid_type(json, "struct " + std::string(s.name));
  // Fields left out keep their defaults, nested "now" dates included.
  walk::preset_times(s, value, ctx.now);
  if (json.is_array()) return walk::read_struct_array(s, json, 0, value, ctx, ctx.buffered, read_json);
  return walk::read_struct_object(s, json, value, ctx, read_json);
}

// The error for a name the enumeration does not have: with the value names
// listed where the enumeration asks for it, else with none.
ReadError unknown_enum_name(const desc::EnumDesc& e, std::string_view name) {
  if (!desc::unknown_lists_names(e)) return ReadError::unknown_variant(name, {});
  std::vector<std::string_view> names;
  for (const auto& v : e.values)
    if (!v.empty()) names.push_back(v);
  return ReadError::unknown_variant(name, names);
}

// The variant a union's tag names: its name, or (where the union allows
// it, or inside another union's body) its position.
std::expected<std::uint16_t, ReadError> variant_of_engine_json(const desc::UnionDesc& u, const Json& tag, const ReadContext& ctx) {
  const std::size_t n = u.variants.size();
  if (tag.is_string()) {
    const auto& name = tag.get_ref<const std::string&>();
    for (std::size_t i = 0; i < n; ++i)
      if (u.variants[i].reads_as < 0 && u.variants[i].name == name) return static_cast<std::uint16_t>(i);
    std::vector<std::string_view> names;
    for (const auto& v : u.variants)
      if (v.reads_as < 0) names.push_back(v.name);
    return std::unexpected(ReadError::unknown_variant(name, names));
  }
  if ((u.tag_index || ctx.buffered) && tag.is_number_unsigned()) {
    // A position among the variants JSON names: those only older stored
    // values hold are not counted.
    std::vector<std::uint16_t> named;
    for (std::size_t i = 0; i < n; ++i)
      if (u.variants[i].reads_as < 0) named.push_back(static_cast<std::uint16_t>(i));
    const auto i = tag.get<std::uint64_t>();
    if (i >= named.size())
      return std::unexpected(ReadError::invalid_value(tag, "variant index 0 <= i < " + std::to_string(named.size())));
    return named[i];
  }
  return std::unexpected(ReadError::invalid_type(tag, "variant identifier"));
}

// A union as an object naming its variant under "@type" (anywhere among
// the members), the variant's fields beside it; or as an array of the
// variant and the fields in declaration order.
Result read_union(const desc::UnionDesc& u, const Json& json, void* value, const ReadContext& ctx) {
  const Json* tag = nullptr;
  if (json.is_array()) {
    if (json.empty()) return ReadError::missing_field("@type");
    tag = &json[0];
  } else if (json.is_object()) {
    auto it = json.find("@type");
    if (it == json.end()) return ReadError::missing_field("@type");
    if (ctx.duplicates && ctx.duplicates->contains(json, "@type")) return ReadError::duplicate_field("@type");
    tag = &*it;
  } else {
    return ReadError::invalid_type(json, "internally tagged enum " + std::string(u.name));
  }
  auto index = variant_of_engine_json(u, *tag, ctx);
  if (!index) return std::move(index.error());
  // A field's default may preset a body; what the JSON leaves out is the
  // body's own default, not the preset value.
  u.reset(value);
  *u.tag(value) = *index;
  const auto& variant = u.variants[*index];
  ReadContext body_ctx = ctx;
  body_ctx.buffered = true;
  if (json.is_array()) {
    // The body's elements follow the tag; they are read where they lie, so
    // the record of members given twice still knows their objects.
    const std::size_t elements = json.size() - 1;
    if (!variant.body) {
      if (elements == 0) return std::nullopt;
      return ReadError::invalid_length(elements, "0 elements in sequence");
    }
    walk::preset_times(*variant.body, variant.addr(value), ctx.now);
    return walk::read_struct_array(*variant.body, json, 1, variant.addr(value), body_ctx, true, read_json);
  }
  if (!variant.body) return std::nullopt;
  return read_struct(*variant.body, json, variant.addr(value), body_ctx);
}

Result read_u64(const Json& json, std::uint64_t& out) {
  if (json.is_number_unsigned()) {
    out = json.get<std::uint64_t>();
    return std::nullopt;
  }
  if (json.is_number_integer()) return ReadError::invalid_value(json, "u64");
  return ReadError::invalid_type(json, "u64");
}

Result read_id(const Json& json, std::uint64_t& out) {
  if (!json.is_string()) return ReadError::invalid_type(json, "a borrowed string");
  auto id = v1::types::Id::from_base32(json.get_ref<const std::string&>());
  if (!id) return ReadError::custom("invalid JMAP ID");
  out = id->value();
  return std::nullopt;
}

// An unsigned 64-bit decimal number, an optional "+" before its digits.
std::optional<std::uint64_t> set_member_number(std::string_view key) {
  if (!key.empty() && key[0] == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : key) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (c < '0' || c > '9' || n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// A set is an object whose true keys are the members, trimmed of white
// space and kept once; false and null keys are skipped.
Result read_set(const desc::TypeDesc& t, const Json& json, void* value, const ReadContext& ctx) {
  if (!json.is_object()) return ReadError::invalid_type(json, "a map of string keys to booleans or nulls");
  t.seq->clear(value);
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.value().is_null()) continue;
    if (!it.value().is_boolean()) return ReadError::invalid_type(it.value(), "a boolean");
    if (!it.value().get<bool>()) continue;
    // Texts are trimmed; ids, networks and enumeration names are read as
    // they stand.
    const bool text = t.element->code == TypeCode::String;
    const std::string_view key = text ? generic::registry::types::trim_white_space(it.key()) : it.key();
    if (key.empty()) return ReadError::custom("invalid map key: " + it.key());
    // A number set's members are decimal keys, an optional "+" before them.
    const auto number = t.element->code == TypeCode::U64 ? set_member_number(key) : std::nullopt;
    if (t.element->code == TypeCode::U64 && !number) return ReadError::custom("invalid map key: " + it.key());
    const Json member = number ? Json(*number) : Json(std::string{key});
    t.seq->append(value);
    const std::size_t at = t.seq->size(value) - 1;
    void* elem = t.seq->value(value, at);
    if (read_json(*t.element, member, elem, ctx)) return ReadError::custom("invalid map key: " + it.key());
    bool repeated = false;
    for (std::size_t i = 0; i < at && !repeated; ++i)
      repeated = write_json(*t.element, t.seq->value(value, i)) == write_json(*t.element, elem);
    if (repeated) t.seq->erase(value, at);
  }
  return std::nullopt;
}

// A numbered list: an object whose member names are the item numbers, read
// member by member, each name before its value, so the first bad member
// gives the error. A number met again (such as "0" and "00") is refused:
// keeping either item would drop the other without a word.
Result read_items(const desc::TypeDesc& t, const Json& json, void* value, const ReadContext& ctx) {
  if (!json.is_object()) return ReadError::invalid_type(json, "a map of string keys to values");
  t.seq->clear(value);
  std::unordered_set<std::uint32_t> seen;
  for (auto it = json.begin(); it != json.end(); ++it) {
    auto number = walk::item_number(it.key());
    if (!number) return ReadError::custom("invalid integer key: " + it.key());
    if (!seen.insert(*number).second) return ReadError::custom("duplicate integer key: " + it.key());
    t.seq->append(value);
    const std::size_t at = t.seq->size(value) - 1;
    as<std::uint32_t>(t.seq->key(value, at)) = *number;
    if (auto e = read_json(*t.element, it.value(), t.seq->value(value, at), ctx)) return e;
  }
  // Kept in ascending order of the item numbers: the stored form keeps
  // only the order, and the reader numbers items by position.
  t.seq->normalize(value);
  return std::nullopt;
}

}  // namespace

Result read_json(const desc::TypeDesc& t, const Json& json, void* value, const ReadContext& outer) {
  ReadContext ctx = outer;
  switch (t.code) {
    case TypeCode::Struct:
    case TypeCode::Union:
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map:
      if (ctx.depth >= kMaxNesting) return ReadError::custom("recursion limit exceeded");
      ++ctx.depth;
      break;
    default: break;
  }
  switch (t.code) {
    case TypeCode::Bool:
      if (!json.is_boolean()) return ReadError::invalid_type(json, "a boolean");
      as<bool>(value) = json.get<bool>();
      return std::nullopt;
    case TypeCode::U64: return read_u64(json, as<std::uint64_t>(value));
    case TypeCode::I64:
      if (json.is_number_integer() && (!json.is_number_unsigned() ||
                                       json.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max())) {
        as<std::int64_t>(value) = json.get<std::int64_t>();
        return std::nullopt;
      }
      if (json.is_number_unsigned()) return ReadError::invalid_value(json, "i64");
      return ReadError::invalid_type(json, "i64");
    case TypeCode::F64:
      if (!json.is_number()) return ReadError::custom("invalid Float");
      as<double>(value) = json.get<double>();
      return std::nullopt;
    case TypeCode::String:
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      as<std::string>(value) = json.get<std::string>();
      return std::nullopt;
    case TypeCode::Id: return read_id(json, as<std::uint64_t>(value));
    case TypeCode::DateTime: {
      // Read as a borrowed text, as the ids are.
      if (!json.is_string()) return ReadError::invalid_type(json, "a borrowed string");
      auto t2 = types::parse_datetime(json.get_ref<const std::string&>());
      if (!t2) return ReadError::custom("invalid DateTime");
      as<types::UTCDateTime>(value) = *t2;
      return std::nullopt;
    }
    case TypeCode::Enum: {
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      const auto& name = json.get_ref<const std::string&>();
      const int i = desc::find_enum_value(*t.enumeration, name);
      if (i < 0) return unknown_enum_name(*t.enumeration, name);
      as<std::uint16_t>(value) = static_cast<std::uint16_t>(i);
      return std::nullopt;
    }
    case TypeCode::Struct:
      t.structure->reset(value);
      return read_struct(*t.structure, json, value, ctx);
    case TypeCode::Union: return read_union(*t.union_, json, value, ctx);
    case TypeCode::Optional:
      if (json.is_null()) {
        t.optional->reset(value);
        return std::nullopt;
      }
      return read_json(*t.element, json, t.optional->emplace(value), ctx);
    case TypeCode::Set: return read_set(t, json, value, ctx);
    case TypeCode::List: {
      if (!json.is_array()) return ReadError::invalid_type(json, "a sequence");
      t.seq->clear(value);
      for (const auto& e : json) {
        void* elem = t.seq->append(value);
        if (auto err = read_json(*t.element, e, elem, ctx)) return err;
      }
      return std::nullopt;
    }
    case TypeCode::Duration:
      if (!json.is_number_unsigned()) return ReadError::custom("invalid Duration");
      as<types::Duration>(value) = types::Duration::from_millis(json.get<std::uint64_t>());
      return std::nullopt;
    case TypeCode::IpAddr: {
      if (!json.is_string()) return ReadError::invalid_type(json, "a borrowed string");
      auto a = types::parse_ip_addr(json.get_ref<const std::string&>());
      if (!a) return ReadError::custom("invalid IpAddr");
      as<types::IpAddr>(value) = *a;
      return std::nullopt;
    }
    case TypeCode::IpMask: {
      if (!json.is_string()) return ReadError::custom("invalid IpAddrOrMask");
      auto m = types::parse_ip_mask(json.get_ref<const std::string&>());
      if (!m) return ReadError::custom("invalid IpAddrOrMask");
      as<types::IpAddrOrMask>(value) = *m;
      return std::nullopt;
    }
    case TypeCode::Items: return read_items(t, json, value, ctx);
    case TypeCode::Map: return walk::read_map(t, json, value, ctx, read_json);
    case TypeCode::Event: {
      if (!json.is_string()) return ReadError::invalid_type(json, "a borrowed string");
      auto event = v1::trc::EventType::try_parse(json.get_ref<const std::string&>());
      if (!event) return ReadError::unknown_variant(json.get_ref<const std::string&>(), {});
      as<std::uint16_t>(value) = event->code();
      return std::nullopt;
    }
    case TypeCode::Metric: {
      // The dotted name, exact bytes.
      if (!json.is_string()) return ReadError::invalid_type(json, "a borrowed string");
      auto metric = v1::trc::MetricType::try_parse(json.get_ref<const std::string&>());
      if (!metric) return ReadError::unknown_variant(json.get_ref<const std::string&>(), {});
      as<std::uint16_t>(value) = metric->index();
      return std::nullopt;
    }
    case TypeCode::Socket: {
      // A set member that does not parse fails with "invalid map key".
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      auto a = types::parse_socket_addr(json.get_ref<const std::string&>());
      if (!a) return ReadError::custom("invalid socket address");
      as<types::SocketAddr>(value) = *a;
      return std::nullopt;
    }
    case TypeCode::TraceKey: {
      // The key's name, exact bytes.
      if (!json.is_string()) return ReadError::invalid_type(json, "a string");
      auto key = v1::trc::try_parse_key(json.get_ref<const std::string&>());
      if (!key) return ReadError::unknown_variant(json.get_ref<const std::string&>(), {});
      as<std::uint16_t>(value) = static_cast<std::uint16_t>(*key);
      return std::nullopt;
    }
    case TypeCode::Blob: return walk::read_blob_id(json, as<types::BlobId>(value));
  }
  return std::nullopt;
}

}  // namespace v1::registry::engine
