#include "v016/registry/json_value.h"

#include <cmath>

#include "v016/types/id.h"

namespace v016::registry {

using platform::json::Json;

std::string_view JsonKey::text() const {
  if (const auto* p = std::get_if<Property>(&value)) return p->as_str();
  return std::get<std::string>(value);
}

void JsonValue::push(JsonKey key, JsonValue value) {
  std::get<Object>(v_).emplace_back(std::move(key), std::move(value));
}

std::string JsonValue::element_to_string(const JsonId& id) {
  struct Visit {
    std::string operator()(std::uint64_t v) const { return v016::types::Id::to_base32(v); }
    std::string operator()(const v016::types::BlobId& b) const { return b.to_base32(); }
    std::string operator()(const JsonId::Reference& r) const { return "#" + r.text; }
  };
  return std::visit(Visit{}, id.value);
}

Json JsonValue::to_json() const {
  struct Visit {
    Json operator()(Null) const { return Json(nullptr); }
    Json operator()(bool b) const { return Json(b); }
    Json operator()(const JsonNumber& n) const {
      if (const auto* u = std::get_if<std::uint64_t>(&n.value)) return Json(*u);
      if (const auto* s = std::get_if<std::int64_t>(&n.value)) {
        if (*s >= 0) return Json(static_cast<std::uint64_t>(*s));
        return Json(*s);
      }
      const double d = std::get<double>(n.value);
      if (!std::isfinite(d)) return Json(nullptr);
      return Json(d);
    }
    Json operator()(const JsonId& id) const { return Json(element_to_string(id)); }
    Json operator()(const std::string& s) const { return Json(s); }
    Json operator()(const Array& a) const {
      Json out = Json::array();
      for (const auto& v : a) out.push_back(v.to_json());
      return out;
    }
    Json operator()(const Object& o) const {
      Json out = Json::object();
      for (const auto& [k, v] : o) out[std::string(k.text())] = v.to_json();
      return out;
    }
  };
  return std::visit(Visit{}, v_);
}

}  // namespace v016::registry
