#include "platform/json/json.h"
#include "v016/registry/canonical.h"

#include "v016/registry/object.h"

namespace v016::registry {

using platform::json::Json;

namespace json {

namespace {

// Extends `path` by one segment, runs `f`, and cuts it back.
template <class F>
void with_segment(std::string& path, std::string_view segment, F f) {
  const std::size_t before = path.size();
  if (!path.empty()) path += '.';
  path += segment;
  f();
  path.resize(before);
}

}  // namespace

void missing_fields(const Json& input, const Json& canonical, std::string& path, std::vector<std::string>& listing) {
  if (input.is_array() && (canonical.is_array() || canonical.is_object())) {
    std::string index;
    for (std::size_t i = 0; i < input.size(); ++i) {
      if (input[i].is_null()) continue;
      index = std::to_string(i);
      with_segment(path, index, [&] {
        const Json* partner = nullptr;
        if (canonical.is_array()) {
          if (i < canonical.size()) partner = &canonical[i];
        } else if (auto it = canonical.find(index); it != canonical.end()) {
          partner = &*it;
        }
        if (partner) missing_fields(input[i], *partner, path, listing);
        else listing.push_back(path);
      });
    }
    return;
  }
  if (input.is_object() && canonical.is_object()) {
    for (auto it = input.begin(); it != input.end(); ++it) {
      if (it.value().is_null()) continue;
      with_segment(path, it.key(), [&] {
        auto partner = canonical.find(it.key());
        if (partner != canonical.end()) missing_fields(it.value(), *partner, path, listing);
        else listing.push_back(path);
      });
    }
  }
}

CanonicalError rollback_setting_error(ObjectType kind, const ReadError& error) {
  return CanonicalError::fatal("cannot read the " + std::string(kind.as_str()) +
                               " setting of the rollback target: " + error.text());
}

}  // namespace json

std::expected<Json, CanonicalError> canonicalize_json(std::string_view object, std::optional<std::uint64_t> id,
                                                    const Json& value) {
  auto kind = ObjectType::parse(strip_kind_prefix(object));
  if (!kind) {
    return std::unexpected(CanonicalError::fatal("unknown v0.16 registry object " + std::string(object)));
  }
  std::string name(object);
  if (id) name += "/" + std::to_string(*id);
  auto invalid = [&](std::string_view what, std::string_view detail) {
    return CanonicalError::account("invalid v0.16 data: " + name + std::string(what) + std::string(detail));
  };
  auto typed = json::deserialize_object(*kind, value);
  if (!typed) return std::unexpected(invalid(": not a valid v0.16 object: ", typed.error().text()));
  Json canonical = std::move(*typed).to_value().to_json();
  std::string path;
  std::vector<std::string> listing;
  json::missing_fields(value, canonical, path, listing);
  if (!listing.empty()) {
    std::string joined;
    for (const auto& p : listing) {
      if (!joined.empty()) joined += ", ";
      joined += p;
    }
    return std::unexpected(invalid(": v0.16 does not know the fields ", joined));
  }
  return canonical;
}

}  // namespace v016::registry
