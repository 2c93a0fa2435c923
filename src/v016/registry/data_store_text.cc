#include "v016/registry/data_store_text.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "v016/registry/engine.h"
#include "v016/registry/json_text.h"

namespace v016::registry::data_store {

using platform::json::Json;

namespace {

using Members = std::vector<json_text::TaggedPart>;

engine::ReadContext read_context() {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return engine::ReadContext{now < 0 ? 0 : now};
}

void default_times(const desc::StructDesc& s, const std::vector<bool>& given, void* record,
                   const engine::ReadContext& ctx) {
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const auto& f = s.fields[i];
    if ((f.flags & desc::kFieldDefaultNow) && !given[i]) *static_cast<types::UtcDateTime*>(f.addr(record)) = ctx.now;
  }
}

// The settings from the members other than "@type", in document order: a
// field given twice is refused, members that name no field are skipped.
std::optional<ReadError> read_members(const desc::StructDesc& s, const Members& members, void* record,
                                      const engine::ReadContext& ctx) {
  std::vector<bool> given(s.fields.size());
  for (const auto& m : members) {
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
      const auto& f = s.fields[i];
      if (f.name != m.key) continue;
      if (given[i]) return ReadError::duplicate_field(m.key);
      engine::ReadContext inner = ctx;
      inner.duplicates = m.duplicates.get();
      if (auto e = engine::read_json(*f.type, m.value, f.addr(record), inner)) return e;
      given[i] = true;
      break;
    }
  }
  default_times(s, given, record, ctx);
  return std::nullopt;
}

// The settings from the elements after the name: the fields in declaration
// order, missing ones at their defaults; surplus elements are refused once
// the fields have been read.
std::optional<ReadError> read_elements(const desc::StructDesc& s, const Members& elements, void* record,
                                       const engine::ReadContext& ctx) {
  const std::size_t n = std::min(elements.size(), s.fields.size());
  std::vector<bool> given(s.fields.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& f = s.fields[i];
    engine::ReadContext inner = ctx;
    inner.duplicates = elements[i].duplicates.get();
    if (auto e = engine::read_json(*f.type, elements[i].value, f.addr(record), inner)) return e;
    given[i] = true;
  }
  if (elements.size() > s.fields.size()) {
    const std::size_t want = s.fields.size();
    return ReadError::invalid_length(elements.size(),
                                     want == 1 ? std::string("1 element in sequence")
                                               : std::to_string(want) + " elements in sequence");
  }
  default_times(s, given, record, ctx);
  return std::nullopt;
}

const desc::UnionDesc& data_store_union() {
  static const desc::UnionDesc* u = desc::find_type("DataStore")->union_;
  return *u;
}

std::vector<std::string_view> variant_names(const desc::UnionDesc& u) {
  std::vector<std::string_view> names;
  for (const auto& v : u.variants) names.push_back(v.name);
  return names;
}

}  // namespace

std::expected<std::uint16_t, ReadError> from_name(std::string_view name) {
  const auto& u = data_store_union();
  for (std::size_t i = 0; i < u.variants.size(); ++i)
    if (u.variants[i].name == name) return static_cast<std::uint16_t>(i);
  const auto names = variant_names(u);
  return std::unexpected(ReadError::unknown_variant(name, names));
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
  const auto ctx = read_context();
  auto err = scanned->array ? read_elements(*variant.body, scanned->parts, variant.addr(&out), ctx)
                            : read_members(*variant.body, scanned->parts, variant.addr(&out), ctx);
  if (err) return std::unexpected(std::move(*err));
  if (auto trailing = s.end()) return std::unexpected(*trailing);
  return out;
}

}  // namespace v016::registry::data_store
