#include "v1/registry/data_store_text.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "v016/registry/json_text.h"
#include "v1/registry/object.h"

namespace v1::registry::data_store {

using platform::json::Json;
namespace json_text = v016::registry::json_text;

namespace {

using Part = json_text::TaggedPart;
using Parts = std::vector<Part>;

const desc::UnionDesc& data_store_union() {
  static const desc::UnionDesc* u = desc::find_type("DataStore")->union_;
  return *u;
}

// The back end a "@type" value names: exact bytes, no aliases.
std::expected<std::uint16_t, ReadError> variant_of(std::string_view name) {
  const auto& u = data_store_union();
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < u.variants.size(); ++i) {
    if (u.variants[i].name == name) return static_cast<std::uint16_t>(i);
    names.push_back(u.variants[i].name);
  }
  return std::unexpected(ReadError::unknown_variant(name, names));
}

void default_times(const desc::StructDesc& s, const std::vector<bool>& given, void* record,
                   const engine::ReadContext& ctx) {
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const auto& f = s.fields[i];
    if ((f.flags & desc::kFieldDefaultNow) && !given[i]) *static_cast<types::UTCDateTime*>(f.addr(record)) = ctx.now;
  }
}

std::optional<ReadError> read_field(const desc::FieldDesc& f, const Part& part, void* record,
                                    const engine::ReadContext& ctx) {
  engine::ReadContext inner = ctx;
  inner.duplicates = part.duplicates.get();
  return engine::read_json(*f.type, part.value, f.addr(record), inner);
}

// The settings from the members other than "@type", in document order.
std::optional<ReadError> read_members(const desc::StructDesc& s, const Parts& members, void* record,
                                      const engine::ReadContext& ctx) {
  std::vector<bool> given(s.fields.size());
  for (const auto& m : members) {
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
      if (s.fields[i].name != m.key) continue;
      if (given[i]) return ReadError::duplicate_field(m.key);
      if (auto e = read_field(s.fields[i], m, record, ctx)) return e;
      given[i] = true;
      break;
    }
  }
  default_times(s, given, record, ctx);
  return std::nullopt;
}

// The settings from the elements after the name: the fields in declaration
// order, missing trailing ones at their defaults; surplus elements are
// refused once the fields have been read.
std::optional<ReadError> read_elements(const desc::StructDesc& s, const Parts& elements, void* record,
                                       const engine::ReadContext& ctx) {
  const std::size_t n = std::min(elements.size(), s.fields.size());
  std::vector<bool> given(s.fields.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto e = read_field(s.fields[i], elements[i], record, ctx)) return e;
    given[i] = true;
  }
  if (elements.size() > s.fields.size()) {
    const std::size_t want = s.fields.size();
    return ReadError::invalid_length(elements.size(), want == 1 ? std::string("1 element in sequence")
                                                                : std::to_string(want) + " elements in sequence");
  }
  default_times(s, given, record, ctx);
  return std::nullopt;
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
  auto err = scanned->array ? read_elements(*variant.body, scanned->parts, variant.addr(&out), ctx)
                            : read_members(*variant.body, scanned->parts, variant.addr(&out), ctx);
  if (err) return std::unexpected(std::move(*err));
  if (auto trailing = s.end()) return std::unexpected(*trailing);
  return out;
}

std::expected<std::string, std::string> to_json_text(const schema::DataStore& store) {
  return platform::json::serialize(Object::from(store).serialize());
}

}  // namespace v1::registry::data_store
