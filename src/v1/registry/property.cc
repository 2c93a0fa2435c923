#include "v1/registry/property.h"

#include "v1/registry/name_index.h"
#include "v1/registry/tables.h"

namespace v1::registry {

namespace {

const detail::NameIndex<4096>& property_index() {
  static const detail::NameIndex<4096> index(tables::k_property_text, tables::k_property_offset,
                                             tables::k_property_length, tables::kPropertyCount);
  return index;
}

}  // namespace

std::string_view Property::as_str() const {
  return {tables::k_property_text + tables::k_property_offset[id_], tables::k_property_length[id_]};
}

std::optional<Property> Property::from_id(std::uint16_t id) {
  if (id >= tables::kPropertyCount || tables::k_property_length[id] == 0) return std::nullopt;
  return Property(id);
}

std::optional<Property> Property::parse(std::string_view name) {
  auto id = property_index().find(name);
  if (!id) return std::nullopt;
  return Property(*id);
}

std::uint16_t Property::count() { return tables::kPropertyCount; }

}  // namespace v1::registry
