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

// A member or element of the settings. An object or array value is parsed
// once more by the platform reader, which notes the keys its objects give
// twice, so that nested settings refuse a repeated field as well.
struct Part {
  std::string key;
  Json value;
  std::shared_ptr<platform::json::DuplicateKeys> duplicates;
};
using Parts = std::vector<Part>;

struct Scanned {
  std::uint16_t variant = 0;
  Parts parts;  // members (object form) or elements after the name (array form)
  bool array = false;
};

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

std::expected<std::uint16_t, ReadError> read_tag(json_text::Scanner& s) {
  auto name = s.string_value("variant identifier");
  if (!name) return std::unexpected(name.error());
  auto variant = variant_of(*name);
  if (!variant) return std::unexpected(s.error(std::move(variant.error())));
  return *variant;
}

std::expected<Part, ReadError> scan_part(json_text::Scanner& s, std::string key) {
  s.peek();
  const std::size_t start = s.position();
  auto value = s.value();
  if (!value) return std::unexpected(value.error());
  Part part{std::move(key), std::move(*value), nullptr};
  if (part.value.is_object() || part.value.is_array()) {
    auto duplicates = std::make_shared<platform::json::DuplicateKeys>();
    auto again = platform::json::parse(s.text().substr(start, s.position() - start), *duplicates);
    if (again && !duplicates->empty()) {
      part.value = std::move(*again);
      part.duplicates = std::move(duplicates);
    }
  }
  return part;
}

std::expected<Scanned, ReadError> scan_object(json_text::Scanner& s) {
  if (auto err = s.enter()) return std::unexpected(*err);
  Scanned out;
  std::optional<std::uint16_t> tag;
  bool first = true;
  for (;;) {
    auto more = s.next_member(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    s.eat();
    auto key = s.string_rest();
    if (!key) return std::unexpected(key.error());
    if (*key == "@type") {
      if (tag) {
        s.peek();
        return std::unexpected(s.error(ReadError::duplicate_field("@type")));
      }
      if (auto err = s.colon()) return std::unexpected(*err);
      auto t = read_tag(s);
      if (!t) return std::unexpected(t.error());
      tag = *t;
      continue;
    }
    if (auto err = s.colon()) return std::unexpected(*err);
    auto part = scan_part(s, std::move(*key));
    if (!part) return std::unexpected(part.error());
    out.parts.push_back(std::move(*part));
  }
  s.eat();
  s.leave();
  if (!tag) return std::unexpected(s.error(ReadError::missing_field("@type")));
  out.variant = *tag;
  return out;
}

std::expected<Scanned, ReadError> scan_array(json_text::Scanner& s) {
  if (auto err = s.enter()) return std::unexpected(*err);
  Scanned out;
  out.array = true;
  bool first = true;
  auto more = s.next_element(first);
  if (!more) return std::unexpected(more.error());
  if (!*more) {
    if (auto err = s.end_array()) return std::unexpected(*err);
    return std::unexpected(s.error(ReadError::missing_field("@type")));
  }
  auto tag = read_tag(s);
  if (!tag) return std::unexpected(tag.error());
  out.variant = *tag;
  for (;;) {
    more = s.next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto part = scan_part(s, {});
    if (!part) return std::unexpected(part.error());
    out.parts.push_back(std::move(*part));
  }
  if (auto err = s.end_array()) return std::unexpected(*err);
  return out;
}

std::expected<Scanned, ReadError> scan(json_text::Scanner& s) {
  auto c = s.peek();
  if (!c) return std::unexpected(s.peek_error("EOF while parsing a value"));
  if (*c == '{') return scan_object(s);
  if (*c == '[') return scan_array(s);
  auto value = s.value();
  if (!value) return std::unexpected(value.error());
  return std::unexpected(s.error(ReadError::invalid_type(*value, "internally tagged enum DataStore")));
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
  auto scanned = scan(s);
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
