#include "migrate/orchestrator/blob_objects.h"

#include <string_view>

#include "migrate/orchestrator/record_blob.h"
#include "v1/registry/canonical.h"

namespace migrate::orchestrator::registry {

namespace {

// Only these two kinds refer to a blob, in both versions.
bool blob_kind(std::string_view name) {
  if (name.starts_with("x:")) name.remove_prefix(2);
  return name == "ArchivedItem" || name == "SpamTrainingSample";
}

}  // namespace

std::optional<std::array<uint8_t, 32>> blob_reference(const ObjectEntry& entry, bool reverse) {
  if (!blob_kind(entry.key.name)) return std::nullopt;
  // Both registries read a record: kind name, id and JSON form.
  const model::RegistryObject record{entry.key.name, entry.key.id, entry.value};
  return reverse ? blob_check::v016_record_blob(record) : v1::registry::json::object_blob_hash(record.kind, record.body);
}

std::pair<std::vector<ObjectEntry>, std::vector<ObjectEntry>> split_blob_objects(std::vector<ObjectEntry> objects,
                                                                                  bool reverse) {
  std::pair<std::vector<ObjectEntry>, std::vector<ObjectEntry>> out;
  for (auto& object : objects) {
    if (blob_reference(object, reverse)) {
      out.first.push_back(std::move(object));
    } else {
      out.second.push_back(std::move(object));
    }
  }
  return out;
}

}  // namespace migrate::orchestrator::registry
