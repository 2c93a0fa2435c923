// A compiled schema: the settings vocabulary of one server version (object
// kinds, the schema of each kind, the properties of every property schema,
// the enumerations), read from a gzip-compressed JSON document:
//
//   { "objects": { NAME: { "type": "object"|"singleton"|"view",
//                          "enterprise"?: bool, "objectName"?: text } },
//     "schemas": { NAME: { "type": "single", "schemaName": text }
//                       | { "type": "multiple",
//                           "variants": [ { "name": text, "schemaName"?: text } ] } },
//     "fields":  { NAME: { "properties"?: { PROP: { "type": TYPE,
//                                 "update"?: text, "enterprise"?: bool } },
//                          "defaults"?: { PROP: json } } },
//     "enums":   { NAME: [ { "name": text }, ... ] },
//     "forms", "lists", "dashboards", "layouts", ...: ignored }
//   TYPE := { "type": "string", "format"?: text } | { "type": "boolean" }
//         | { "type": "number", "format": integer|unsignedInteger|float|
//             duration|size, "min"?: n, "max"?: n }
//         | { "type": "enum", "enumName": text }
//         | { "type": "object"|"objectId"|"objectList", "objectName": text }
//         | { "type": "blobId" } | { "type": "utcDateTime" }
//         | { "type": "set", "class": TYPE }
//         | { "type": "map", "keyClass": TYPE, "valueClass": TYPE }
//         each with "nullable"?: bool
//
// Names are used verbatim: the server's own kinds carry the prefix "x:".
// Every lookup is an exact-name hash lookup returning a borrowed record.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mapping/error.h"
#include "platform/json/json.h"

namespace mapping {

enum class ObjectKind : uint8_t { object, singleton, view };

struct ObjectDef {
  ObjectKind kind = ObjectKind::object;
  bool enterprise = false;
  std::optional<std::string> object_name;  // a view's object
};

struct VariantDef {
  std::string name;
  std::optional<std::string> schema_name;  // none: a marker variant
};

struct SchemaDef {
  std::optional<std::string> single;  // the property schema of a single schema
  std::vector<VariantDef> variants;   // the variants of a multiple one
  bool is_single() const { return single.has_value(); }
};

enum class NumberFormat : uint8_t { integer, unsigned_integer, floating, duration, size };

struct ValueType {
  enum class Kind : uint8_t { string, boolean, number, enumeration, object, object_id, object_list, blob_id,
                              utc_date_time, set, map };
  Kind kind = Kind::string;
  bool secret = false;                  // string
  NumberFormat format = NumberFormat::integer;  // number
  std::optional<double> min;            // number
  std::optional<double> max;            // number
  std::string name;                     // enumeration, object, object_id, object_list
  std::vector<ValueType> inner;         // set: element; map: key, value
};

struct PropertyDef {
  ValueType type;
  bool nullable = false;
  bool server_set = false;
  bool enterprise = false;
};

struct FieldSet {
  std::unordered_map<std::string, PropertyDef> properties;
  std::map<std::string, platform::json::Json> defaults;  // ordered by name
};

// Enumeration name to its value names.
using EnumTable = std::unordered_map<std::string, std::unordered_set<std::string>>;

// True when `table` has the enumeration `name` and it holds `value`.
bool enum_has_value(const EnumTable& table, std::string_view name, std::string_view value);

// Every (value, owner) of `lists` (owner name to value names) whose value
// enum_has_value refuses for enumeration `name`, in the iteration order of
// `lists` and each list's order. Callers sort what they need ordered.
template <class Lists>
std::vector<std::pair<std::string, std::string>> values_outside_enum(const EnumTable& table, std::string_view name,
                                                                     const Lists& lists) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [owner, values] : lists) {
    for (const auto& value : values) {
      if (!enum_has_value(table, name, value)) out.emplace_back(value, owner);
    }
  }
  return out;
}

class CompiledSchema {
 public:
  const ObjectDef* object(std::string_view name) const { return find(objects_, name); }
  const SchemaDef* schema(std::string_view name) const { return find(schemas_, name); }
  const FieldSet* fields(std::string_view name) const { return find(fields_, name); }
  const PropertyDef* property(std::string_view schema, std::string_view property) const;
  bool has_enum(std::string_view name) const { return enums_.contains(std::string(name)); }
  bool enum_has_value(std::string_view name, std::string_view value) const {
    return mapping::enum_has_value(enums_, name, value);
  }
  const std::map<std::string, platform::json::Json>* defaults(std::string_view schema) const;
  // The values of an enumeration in document order (empty when unknown).
  const std::vector<std::string>& enum_values(std::string_view name) const {
    static const std::vector<std::string> kNone;
    const auto* values = find(enum_order_, name);
    return values ? *values : kNone;
  }

  const std::unordered_map<std::string, ObjectDef>& objects() const { return objects_; }
  const std::unordered_map<std::string, SchemaDef>& schemas() const { return schemas_; }
  const std::unordered_map<std::string, FieldSet>& field_sets() const { return fields_; }
  const EnumTable& enums() const { return enums_; }

 private:
  friend std::expected<CompiledSchema, Error> parse_compiled_schema(std::string_view, std::span<const uint8_t>);
  template <class M>
  static const typename M::mapped_type* find(const M& map, std::string_view name) {
    const auto it = map.find(std::string(name));
    return it == map.end() ? nullptr : &it->second;
  }

  std::unordered_map<std::string, ObjectDef> objects_;
  std::unordered_map<std::string, SchemaDef> schemas_;
  std::unordered_map<std::string, FieldSet> fields_;
  EnumTable enums_;
  std::unordered_map<std::string, std::vector<std::string>> enum_order_;
};

// Reads one compressed schema document; `file` names it in errors.
std::expected<CompiledSchema, Error> parse_compiled_schema(std::string_view file, std::span<const uint8_t> gzip);

// The gzip stream's decompressed bytes, or the I/O error of a corrupt,
// truncated or wrongly framed stream.
std::expected<std::string, std::error_code> gunzip(std::span<const uint8_t> gzip);

}  // namespace mapping
