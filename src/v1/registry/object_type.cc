#include "v1/registry/object_type.h"

#include "v1/registry/name_index.h"
#include "v1/registry/tables.h"

namespace v1::registry {

namespace {

constexpr std::size_t kMinNameLength = 3;
constexpr std::size_t kMaxNameLength = 22;

const detail::NameIndex<512>& kind_index() {
  static const detail::NameIndex<512> index(tables::k_kind_text, tables::k_kind_offset,
                                            tables::k_kind_length, tables::kKindCount);
  return index;
}

}  // namespace

std::string_view ObjectType::as_str() const {
  return {tables::k_kind_text + tables::k_kind_offset[id_], tables::k_kind_length[id_]};
}

std::string ObjectType::schema_name() const {
  const std::string_view name = as_str();
  std::string out;
  out.reserve(name.size() + 2);
  out += "x:";
  out += name;
  return out;
}

std::uint16_t ObjectType::flags() const { return tables::k_kind_flags[id_]; }

std::optional<ObjectType> ObjectType::parse(std::string_view name) {
  if (name.size() < kMinNameLength || name.size() > kMaxNameLength) return std::nullopt;
  auto id = kind_index().find(name);
  if (!id) return std::nullopt;
  return ObjectType(*id);
}

std::optional<ObjectType> ObjectType::parse_prefixed(std::string_view name) {
  return parse(strip_kind_prefix(name));
}

std::optional<ObjectType> ObjectType::from_id(std::uint16_t id) {
  if (id >= tables::kKindCount || tables::k_kind_length[id] == 0) return std::nullopt;
  return ObjectType(id);
}

std::uint16_t ObjectType::count() { return tables::kKindCount; }

}  // namespace v1::registry
