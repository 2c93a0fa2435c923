#include "mapping/compiled_schema.h"

#include <zlib.h>

#include <fmt/format.h>

#include "platform/text/quote.h"
#include "platform/text/utf8.h"

namespace mapping {
namespace {

using platform::json::Json;

enum class StreamError { corrupt = 1, truncated, not_utf8 };

class StreamCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "gzip"; }
  std::string message(int code) const override {
    switch (static_cast<StreamError>(code)) {
      case StreamError::corrupt: return "corrupt deflate stream";
      case StreamError::truncated: return "unexpected end of file";
      case StreamError::not_utf8: return "stream did not contain valid UTF-8";
    }
    return "unknown gzip error";
  }
};

std::error_code make_error(StreamError e) {
  static const StreamCategory category;
  return {static_cast<int>(e), category};
}

// Some("text") for a string (quoted and escaped), None for anything else.
std::string shown(const Json* value) {
  if (value == nullptr || !value->is_string()) return "None";
  return fmt::format("Some({})", platform::text::quoted(value->get<std::string>()));
}

const std::string* text_of(const Json& object, std::string_view key) {
  const Json* v = platform::json::find(object, key);
  return v != nullptr && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

bool flag(const Json& object, std::string_view key) {
  const Json* v = platform::json::find(object, key);
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}

  Error fail(std::string detail) const { return Error::schema(file_, std::move(detail)); }

  std::expected<ValueType, Error> value_type(const Json& t) const {
    const std::string* kind = text_of(t, "type");
    if (kind == nullptr) return std::unexpected(fail("type without kind"));
    ValueType out;
    using K = ValueType::Kind;
    const auto named = [&](K k, std::string_view key) -> std::expected<ValueType, Error> {
      const std::string* name = text_of(t, key);
      if (name == nullptr) return std::unexpected(fail(fmt::format("{} without {}", *kind, key)));
      out.kind = k;
      out.name = *name;
      return out;
    };
    const auto nested = [&](std::string_view key, std::string_view missing) -> std::expected<ValueType, Error> {
      const Json* inner = platform::json::find(t, key);
      if (inner == nullptr) return std::unexpected(fail(std::string(missing)));
      return value_type(*inner);
    };
    if (*kind == "string") {
      const std::string* format = text_of(t, "format");
      out.secret = format != nullptr && (*format == "secret" || *format == "secretText");
      return out;
    }
    if (*kind == "boolean") return out.kind = K::boolean, out;
    if (*kind == "number") {
      static constexpr std::pair<std::string_view, NumberFormat> kFormats[] = {
          {"integer", NumberFormat::integer}, {"unsignedInteger", NumberFormat::unsigned_integer},
          {"float", NumberFormat::floating},  {"duration", NumberFormat::duration},
          {"size", NumberFormat::size}};
      const std::string* format = text_of(t, "format");
      bool known = false;
      for (const auto& [name, f] : kFormats) {
        if (format != nullptr && name == *format) {
          out.format = f;
          known = true;
        }
      }
      if (!known) return std::unexpected(fail(fmt::format("number format {}", shown(platform::json::find(t, "format")))));
      out.kind = K::number;
      if (const Json* min = platform::json::find(t, "min"); min != nullptr && min->is_number()) out.min = min->get<double>();
      if (const Json* max = platform::json::find(t, "max"); max != nullptr && max->is_number()) out.max = max->get<double>();
      return out;
    }
    if (*kind == "enum") return named(K::enumeration, "enumName");
    if (*kind == "object") return named(K::object, "objectName");
    if (*kind == "objectId") return named(K::object_id, "objectName");
    if (*kind == "objectList") return named(K::object_list, "objectName");
    if (*kind == "blobId") return out.kind = K::blob_id, out;
    if (*kind == "utcDateTime") return out.kind = K::utc_date_time, out;
    if (*kind == "set") {
      auto element = nested("class", "set without class");
      if (!element) return element;
      out.kind = K::set;
      out.inner.push_back(std::move(*element));
      return out;
    }
    if (*kind == "map") {
      auto key = nested("keyClass", "map without keyClass");
      if (!key) return key;
      auto value = nested("valueClass", "map without valueClass");
      if (!value) return value;
      out.kind = K::map;
      out.inner.push_back(std::move(*key));
      out.inner.push_back(std::move(*value));
      return out;
    }
    return std::unexpected(fail(fmt::format("unknown type {}", *kind)));
  }

 private:
  std::string file_;
};

const Json::object_t* section(const Json& root, std::string_view name) {
  const Json* s = platform::json::find(root, name);
  return s != nullptr && s->is_object() ? &s->get_ref<const Json::object_t&>() : nullptr;
}

}  // namespace

std::expected<std::string, std::error_code> gunzip(std::span<const uint8_t> gzip) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::unexpected(make_error(StreamError::corrupt));
  z.next_in = const_cast<Bytef*>(gzip.data());
  z.avail_in = static_cast<uInt>(gzip.size());
  std::string out;
  char buffer[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) rc = Z_DATA_ERROR + 100;  // input ended early
  }
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return out;
  return std::unexpected(make_error(rc == Z_DATA_ERROR + 100 ? StreamError::truncated : StreamError::corrupt));
}

const PropertyDef* CompiledSchema::property(std::string_view schema, std::string_view property) const {
  const FieldSet* set = fields(schema);
  if (set == nullptr) return nullptr;
  return find(set->properties, property);
}

bool enum_has_value(const EnumTable& table, std::string_view name, std::string_view value) {
  const auto it = table.find(std::string(name));
  return it != table.end() && it->second.contains(std::string(value));
}

const std::map<std::string, Json>* CompiledSchema::defaults(std::string_view schema) const {
  const FieldSet* set = fields(schema);
  return set == nullptr ? nullptr : &set->defaults;
}

std::expected<CompiledSchema, Error> parse_compiled_schema(std::string_view file, std::span<const uint8_t> gzip) {
  const std::string path(file);
  auto text = gunzip(gzip);
  if (!text) return std::unexpected(Error::io(path, text.error()));
  if (!platform::text::is_valid_utf8(*text)) return std::unexpected(Error::io(path, make_error(StreamError::not_utf8)));
  auto root = platform::json::parse(*text);
  if (!root) return std::unexpected(Error::json(path, root.error()));

  const Reader r(file);
  CompiledSchema out;
  const auto missing = [&](std::string_view name) { return std::unexpected(r.fail(fmt::format("missing section {}", name))); };

  const auto* objects = section(*root, "objects");
  if (objects == nullptr) return missing("objects");
  for (const auto& [name, record] : *objects) {
    const Json* type = platform::json::find(record, "type");
    ObjectDef def;
    const std::string* t = text_of(record, "type");
    if (t != nullptr && *t == "object") {
      def.kind = ObjectKind::object;
    } else if (t != nullptr && *t == "singleton") {
      def.kind = ObjectKind::singleton;
    } else if (t != nullptr && *t == "view") {
      def.kind = ObjectKind::view;
    } else {
      return std::unexpected(r.fail(fmt::format("object {}: type {}", name, shown(type))));
    }
    def.enterprise = flag(record, "enterprise");
    if (const std::string* o = text_of(record, "objectName")) def.object_name = *o;
    out.objects_.insert_or_assign(name, std::move(def));
  }

  const auto* schemas = section(*root, "schemas");
  if (schemas == nullptr) return missing("schemas");
  for (const auto& [name, record] : *schemas) {
    const std::string* t = text_of(record, "type");
    SchemaDef def;
    if (t != nullptr && *t == "single") {
      const std::string* schema_name = text_of(record, "schemaName");
      if (schema_name == nullptr) return std::unexpected(r.fail(fmt::format("schema {}: schemaName", name)));
      def.single = *schema_name;
    } else if (t != nullptr && *t == "multiple") {
      const Json* variants = platform::json::find(record, "variants");
      if (variants == nullptr || !variants->is_array()) return std::unexpected(r.fail(fmt::format("schema {}: variants", name)));
      for (const auto& v : *variants) {
        const std::string* variant_name = v.is_object() ? text_of(v, "name") : nullptr;
        if (variant_name == nullptr) return std::unexpected(r.fail(fmt::format("schema {}: variant name", name)));
        VariantDef variant{*variant_name, std::nullopt};
        if (const std::string* s = text_of(v, "schemaName")) variant.schema_name = *s;
        def.variants.push_back(std::move(variant));
      }
    } else {
      return std::unexpected(r.fail(fmt::format("schema {}: type {}", name, shown(platform::json::find(record, "type")))));
    }
    out.schemas_.insert_or_assign(name, std::move(def));
  }

  const auto* fields = section(*root, "fields");
  if (fields == nullptr) return missing("fields");
  for (const auto& [name, record] : *fields) {
    FieldSet set;
    if (const auto* properties = section(record, "properties")) {
      for (const auto& [property, p] : *properties) {
        const Json* type = platform::json::find(p, "type");
        if (type == nullptr || !type->is_object()) return std::unexpected(r.fail(fmt::format("{}.{}: type", name, property)));
        auto value_type = r.value_type(*type);
        if (!value_type) return std::unexpected(value_type.error());
        PropertyDef def;
        def.type = std::move(*value_type);
        def.nullable = flag(*type, "nullable");
        const std::string* update = text_of(p, "update");
        def.server_set = update != nullptr && *update == "serverSet";
        def.enterprise = flag(p, "enterprise");
        set.properties.insert_or_assign(property, std::move(def));
      }
    }
    if (const auto* defaults = section(record, "defaults")) set.defaults.insert(defaults->begin(), defaults->end());
    out.fields_.insert_or_assign(name, std::move(set));
  }

  const auto* enums = section(*root, "enums");
  if (enums == nullptr) return missing("enums");
  for (const auto& [name, values] : *enums) {
    if (!values.is_array()) return std::unexpected(r.fail(fmt::format("enum {}", name)));
    std::unordered_set<std::string> set;
    std::vector<std::string> order;
    for (const auto& v : values) {
      if (const std::string* s = v.is_object() ? text_of(v, "name") : nullptr) {
        if (set.insert(*s).second) order.push_back(*s);
      }
    }
    out.enums_.insert_or_assign(name, std::move(set));
    out.enum_order_.insert_or_assign(name, std::move(order));
  }
  return out;
}

}  // namespace mapping
