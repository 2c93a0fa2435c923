#include "mapping/secret.h"

#include "platform/text/ascii.h"

namespace mapping {
namespace {

using platform::json::Json;

bool is_secret_union(const PropertyDef* definition) {
  return definition && definition->type.kind == ValueType::Kind::object &&
         definition->type.name.starts_with("x:Secret");
}

}  // namespace

bool is_secret_property(std::string_view name, const PropertyDef* definition) {
  if (definition) {
    return is_secret_union(definition) ||
           (definition->type.kind == ValueType::Kind::string && definition->type.secret);
  }
  const std::string lower = platform::text::ascii_lowercase(name);
  for (const std::string_view word : {"secret", "password", "token", "key"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

Json mask_secret(std::string_view name, const PropertyDef* definition, const Json& value) {
  const bool secret = is_secret_property(name, definition);
  if (value.is_array() || value.is_object()) {
    return secret && !is_secret_union(definition) ? mask_all(value) : mask_secret_members(value);
  }
  if (value.is_null()) return value;
  return secret ? Json(kHiddenSecret) : value;
}

Json mask_secret_members(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(mask_secret_members(element));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) {
      out[key] = key == "secret" ? Json(kHiddenSecret) : mask_secret_members(member);
    }
    return out;
  }
  return value;
}

Json mask_all(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(mask_all(element));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) out[key] = key == "@type" ? member : mask_all(member);
    return out;
  }
  if (value.is_null()) return value;
  return Json(kHiddenSecret);
}

}  // namespace mapping
