#include "v1/registry/directory_collect.h"

#include "v1/registry/object.h"

namespace v1::registry {

bool collect_directory(std::vector<CollectedDirectory>& out, std::uint64_t id, std::uint16_t object_type,
                       std::uint64_t hash, std::span<const std::uint8_t> stored) {
  using v1::registry::schema::Directory;
  auto object = v1::registry::pickle::decode_object(v1::registry::ObjectType(Directory::kKind), stored);
  if (!object) return false;
  out.push_back(CollectedDirectory{std::move(*object->get<Directory>()), id, object_type, hash});
  return true;
}

}  // namespace v1::registry
