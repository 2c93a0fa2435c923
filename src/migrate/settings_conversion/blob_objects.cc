#include "migrate/settings_conversion/blob_objects.h"

#include <string_view>

#include "migrate/settings_conversion/record_blob.h"
#include "v1/registry/canonical.h"

namespace migrate::settings_conversion {

namespace {

// Only these two kinds refer to a blob, in both versions.
bool blob_kind(std::string_view name) {
  if (name.starts_with("x:")) name.remove_prefix(2);
  return name == "ArchivedItem" || name == "SpamTrainingSample";
}

}  // namespace

std::optional<std::array<uint8_t, 32>> blob_reference(const model::RegistryObject& object, bool reverse) {
  if (!blob_kind(object.kind)) return std::nullopt;
  // Both registries read a record: kind name, id and JSON form.
  return reverse ? v016_record_blob(object) : v1::registry::json::object_blob_hash(object.kind, object.body);
}

std::pair<std::vector<model::RegistryObject>, std::vector<model::RegistryObject>> split_blob_objects(
    std::vector<model::RegistryObject> objects, bool reverse) {
  std::pair<std::vector<model::RegistryObject>, std::vector<model::RegistryObject>> out;
  for (auto& object : objects) {
    if (blob_reference(object, reverse)) {
      out.first.push_back(std::move(object));
    } else {
      out.second.push_back(std::move(object));
    }
  }
  return out;
}

}  // namespace migrate::settings_conversion
