// The index probe of listed settings objects: the kinds the server lists
// and finds only through their index entries (the external reports) are
// looked up entry by entry in the data store; an object with an entry
// missing is one the server cannot see, although its record is stored.
//
// The entries are those the registry writes for the object under its id
// (registry/keys.h): Unique, Search and Link keys, never the record itself.
#include <string_view>

#include "adapter_v1/store_error.h"
#include "source_v1/source_v1.h"
#include "v1/registry/object.h"
#include "v1/store/registry/keys.h"

namespace source_v1 {
namespace {

using v1::registry::ObjectType;

// The kinds the server reaches only through their index entries.
bool index_probed_kind(std::string_view name) {
  return name == "ArfExternalReport" || name == "DmarcExternalReport" || name == "TlsExternalReport";
}

}  // namespace

model::Result<std::vector<model::RegistryRef>> SourceV1::unindexed_registry_objects(
    std::span<const model::RegistryObject> objects) {
  std::vector<model::RegistryRef> missing;
  for (const auto& listed : objects) {
    if (!listed.id) continue;
    const auto kind = ObjectType::parse_prefixed(listed.kind);
    if (!kind) continue;
    auto object = v1::registry::json::deserialize_object(*kind, listed.body);
    if (!object || !index_probed_kind(kind->as_str())) continue;
    v1::registry::IndexKeySet entries;
    object->index_keys(entries);
    for (const auto& entry : entries) {
      const v1::store::ValueKey key{0, 0, 0, v1::store::registry::entry_class(kind->id(), *listed.id, entry)};
      auto exists = store_.exists(key);
      if (!exists) return std::unexpected(adapter_v1::from_v1_trc(std::move(exists.error())));
      if (!*exists) {
        missing.push_back(model::RegistryRef{listed.kind, listed.id});
        break;
      }
    }
  }
  return missing;
}

}  // namespace source_v1
