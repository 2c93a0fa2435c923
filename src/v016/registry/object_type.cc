#include "v016/registry/object_type.h"

#include <algorithm>

#include "v016/registry/tables.h"
#include "v016/types/id.h"
#include "generic/trc/diag.h"

namespace v016::registry {

using namespace tables;

namespace {

std::string_view kind_name(std::uint16_t id) {
  return std::string_view(k_kind_text + k_kind_offset[id], k_kind_length[id]);
}

}  // namespace

std::string_view ObjectType::as_str() const { return kind_name(id_); }
std::uint8_t ObjectType::flags() const { return k_kind_flags[id_]; }
std::uint8_t ObjectType::revision() const { return k_kind_revision[id_]; }
std::uint16_t ObjectType::count() { return kKindCount; }

std::optional<ObjectType> ObjectType::from_id(std::uint16_t id) {
  if (id >= kKindCount || k_kind_length[id] == 0) return std::nullopt;
  return ObjectType(id);
}

// The names are sorted by length, then by bytes: the length selects a run of
// candidates, a binary search within it finds the one name that can match.
// Nothing is allocated or hashed.
std::optional<ObjectType> ObjectType::parse(std::string_view name) {
  if (name.size() < 3 || name.size() > 22) return std::nullopt;
  const std::uint16_t* begin = k_kind_by_length;
  const std::uint16_t* end = k_kind_by_length + kKindNamedCount;
  auto key = [](std::uint16_t id) { return std::pair(kind_name(id).size(), kind_name(id)); };
  auto it = std::lower_bound(begin, end, std::pair(name.size(), name),
                             [&](std::uint16_t id, const auto& want) { return key(id) < want; });
  if (it != end && kind_name(*it) == name) return ObjectType(*it);
  return std::nullopt;
}

std::string_view strip_kind_prefix(std::string_view name) {
  if (name.size() >= 2 && name[0] == 'x' && name[1] == ':') name.remove_prefix(2);
  return name;
}

std::string_view Property::as_str() const {
  return std::string_view(k_property_text + k_property_offset[id_], k_property_length[id_]);
}
std::uint16_t Property::count() { return kPropertyCount; }

void ObjectId::diag(generic::trc::DiagWriter& w) const {
  w.open_record("ObjectId").field("object").word(object.as_str());
  w.field("id").open_tuple("Id").item().uint(id).close();
  w.close();
}

std::string ObjectId::to_string() const {
  std::string out(object.as_str());
  out += " with id ";
  out += v016::types::Id::to_base32(id);
  return out;
}

}  // namespace v016::registry
