#include "platform/json/json.h"
#include "v1/registry/data_store_text.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "generic/registry/tagged_fields.h"
#include "v1/registry/object.h"

namespace v1::registry::data_store {

using platform::json::Json;
namespace json_text = generic::registry::json_text;
namespace walk = generic::registry::walk;

namespace {

const desc::UnionDesc& data_store_union() {
  static const desc::UnionDesc* u = desc::find_type("DataStore")->union_;
  return *u;
}

// The back end a "@type" value names: exact bytes, no aliases.
std::expected<std::uint16_t, ReadError> variant_of(std::string_view name) {
  return walk::variant_named(data_store_union(), name);
}

}  // namespace

std::expected<schema::DataStore, ReadError> deserialize_text(std::string_view text) {
  return walk::read_tagged_text<schema::DataStore, engine::ReadContext>(
      text, data_store_union(), variant_of, "internally tagged enum DataStore", engine::now_seconds, engine::read_json);
}

std::expected<std::string, std::string> to_json_text(const schema::DataStore& store) {
  return platform::json::serialize(Object::from(store).serialize());
}

}  // namespace v1::registry::data_store
