#include "platform/json/json.h"
#include "v016/registry/data_store_text.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "generic/registry/tagged_fields.h"
#include "v016/registry/engine.h"

namespace v016::registry::data_store {

namespace walk = generic::registry::walk;

using platform::json::Json;

namespace {

const desc::UnionDesc& data_store_union() {
  static const desc::UnionDesc* u = desc::find_type("DataStore")->union_;
  return *u;
}

}  // namespace

std::expected<std::uint16_t, ReadError> from_name(std::string_view name) {
  return walk::variant_named(data_store_union(), name);
}

std::expected<std::uint16_t, ReadError> from_value(const Json& value) {
  if (!value.is_string()) return std::unexpected(ReadError::invalid_type(value, "variant identifier"));
  return from_name(value.get_ref<const std::string&>());
}

std::expected<schema::DataStore, ReadError> deserialize_value(std::string_view text) {
  return walk::read_tagged_text<schema::DataStore, engine::ReadContext>(
      text, data_store_union(), from_name, "internally tagged enum DataStore", engine::now_seconds, engine::read_json);
}

}  // namespace v016::registry::data_store
