#include "v1/registry/data_store_text.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "v016/registry/tagged_fields.h"
#include "v1/registry/object.h"

namespace v1::registry::data_store {

using platform::json::Json;
namespace json_text = v016::registry::json_text;
namespace walk = v016::registry::walk;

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
  json_text::Scanner s(text);
  auto scanned = json_text::scan_tagged(s, variant_of, "internally tagged enum DataStore");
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

std::expected<std::string, std::string> to_json_text(const schema::DataStore& store) {
  return platform::json::serialize(Object::from(store).serialize());
}

}  // namespace v1::registry::data_store
