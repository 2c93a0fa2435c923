// Store errors as model errors, and the source's blob store.
#include "source_v016/store_access.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "v016/store/blob/sharded_blob_store.h"

namespace source_v016 {
namespace {

using v016::registry::schema::BlobStore;
using v016::registry::schema::BlobStoreBase;
using v016::trc::EventType;
using v016::trc::RegistryEvent;
using v016::trc::StoreEvent;

model::ErrorClass class_of(EventType event) {
  for (EventType account : {EventType(StoreEvent::DataCorruption), EventType(StoreEvent::DecompressError),
                            EventType(StoreEvent::DeserializeError), EventType(StoreEvent::NotFound),
                            EventType(RegistryEvent::DeserializationError)}) {
    if (event == account) return model::ErrorClass::Account;
  }
  if (event == EventType(StoreEvent::NotConfigured) || event == EventType(StoreEvent::NotSupported)) {
    return model::ErrorClass::Fatal;
  }
  return model::ErrorClass::Transient;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

model::Error into_model_error(v016::trc::Error error) {
  for (auto& [key, value] : error.event().keys) {
    if (key == v016::trc::Key::Value) {
      value = v016::trc::Value::none();
      break;
    }
  }
  // Source-file locations (causedBy) are for developers, not for the operator.
  std::erase_if(error.event().keys, [](const auto& pair) { return pair.first == v016::trc::Key::CausedBy; });
  return model::Error(class_of(error.event_type()), error.to_string());
}

std::expected<v016::store::blob::BlobStore, std::string> open_blob_store(const std::optional<BlobStore>& definition,
                                                                         v016::store::Store data) {
  if (definition) {
    switch (definition->variant) {
      case BlobStore::kFileSystem:
        if (!is_directory(definition->fileSystem.path)) {
          return std::unexpected(
              fmt::format("the v0.16 file system blob store {} does not exist", definition->fileSystem.path));
        }
        break;
      case BlobStore::kSharded:
        for (const auto& shard : definition->sharded.stores) {
          if (shard.value.variant == BlobStoreBase::kFileSystem && !is_directory(shard.value.fileSystem.path)) {
            return std::unexpected(fmt::format("the v0.16 file system blob store shard {} does not exist",
                                               shard.value.fileSystem.path));
          }
        }
        break;
      case BlobStore::kAzure:
      case BlobStore::kFoundationDb:
        return std::unexpected(std::string("this binary was not compiled with the configured v0.16 blob store backend"));
      default:
        break;
    }
  }
  return v016::store::blob::open_blob_store(definition, std::move(data));
}

BlobStore remap_blob_store_paths(BlobStore definition, const PathMap& map) {
  if (!map) return definition;
  if (definition.variant == BlobStore::kFileSystem) {
    definition.fileSystem.path = map(definition.fileSystem.path);
  } else if (definition.variant == BlobStore::kSharded) {
    for (auto& shard : definition.sharded.stores) {
      if (shard.value.variant == BlobStoreBase::kFileSystem) shard.value.fileSystem.path = map(shard.value.fileSystem.path);
    }
  }
  return definition;
}

}  // namespace source_v016
