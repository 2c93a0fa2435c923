#include "v016/registry/data_store_text.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "v016/registry/engine.h"
#include "v016/registry/tagged_fields.h"

namespace v016::registry::data_store {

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
  json_text::Scanner s(text);
  auto scanned = json_text::scan_tagged(s, from_name, "internally tagged enum DataStore");
  if (!scanned) return std::unexpected(scanned.error());
  schema::DataStore out;
  out.variant = scanned->variant;
  const auto& variant = data_store_union().variants[scanned->variant];
  const engine::ReadContext ctx{engine::now_seconds()};
  auto err = walk::read_tagged_body(*variant.body, *scanned, variant.addr(&out), ctx, engine::read_json);
  if (err) return std::unexpected(std::move(*err));
  if (auto trailing = s.end()) return std::unexpected(*trailing);
  return out;
}

}  // namespace v016::registry::data_store
