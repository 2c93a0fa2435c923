// Reading the JSON form over either version's descriptors (see
// descriptor_walk.h): the parts that both versions read alike. `read(type,
// json, value, ctx)` is the version's reader of one value
// (engine::read_json); `ctx` is its ReadContext, with `now` (the default of
// date-times that default to the time of reading) and `duplicates`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generic/registry/descriptor.h"
#include "generic/registry/descriptor_walk.h"
#include "generic/registry/read_error.h"
#include "platform/json/json.h"

namespace generic::registry::walk {

using Result = std::optional<ReadError>;

// A blob id from its base-32 text: "invalid BlobId" for a text that is not
// one. Both versions' blob id types offer `from_base32`.
template <class BlobId>
Result read_blob_id(const platform::json::Json& json, BlobId& out) {
  if (!json.is_string()) return ReadError::invalid_type(json, "a borrowed string");
  auto blob = BlobId::from_base32(json.get_ref<const std::string&>());
  if (!blob) return ReadError::custom("invalid BlobId");
  out = std::move(*blob);
  return std::nullopt;
}

// Date-time fields that default to the time of reading and were not given
// take `now`.
template <class StructDesc>
void default_times(const StructDesc& s, const std::vector<bool>& given, void* value, types::UtcDateTime now) {
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const auto& f = s.fields[i];
    if ((f.flags & desc::kFieldDefaultNow) && !given[i]) as<types::UtcDateTime>(f.addr(value)) = now;
  }
}

// Date-times that default to the time of reading take `now` throughout a
// default value: in the structure itself and in the structures and union
// bodies of its fields, to any depth (a value left out of the JSON or of a
// stored record is such a default). Values read afterwards replace them.
template <class StructDesc>
void preset_times(const StructDesc& s, void* value, types::UtcDateTime now) {
  for (const auto& f : s.fields) {
    void* fv = f.addr(value);
    if (f.flags & desc::kFieldDefaultNow) {
      as<types::UtcDateTime>(fv) = now;
    } else if (f.type->code == decltype(f.type->code)::Struct) {
      preset_times(*f.type->structure, fv, now);
    } else if (f.type->code == decltype(f.type->code)::Union) {
      const auto& variant = f.type->union_->variants[*f.type->union_->tag(fv)];
      if (variant.body && variant.addr) preset_times(*variant.body, variant.addr(fv), now);
    }
  }
}

// The variant of `u` named `name`, exact bytes; else the unknown-variant
// error listing every variant's name.
template <class UnionDesc>
std::expected<std::uint16_t, ReadError> variant_named(const UnionDesc& u, std::string_view name) {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < u.variants.size(); ++i) {
    if (u.variants[i].name == name) return static_cast<std::uint16_t>(i);
    names.push_back(u.variants[i].name);
  }
  return std::unexpected(ReadError::unknown_variant(name, names));
}

// What the body of a union variant with `fields` fields expects when read
// from a sequence that is too long: "1 element in sequence", "3 elements in
// sequence".
inline std::string sequence_length(std::size_t fields) {
  return fields == 1 ? std::string("1 element in sequence") : std::to_string(fields) + " elements in sequence";
}

// A structure read from the elements of `arr` from `first` on: its fields in
// declaration order, missing trailing ones at their defaults. Too many
// elements fail after the fields' elements are read, so a bad element among
// them is reported instead; the body of a union variant names its field
// count.
template <class StructDesc, class Ctx, class Read>
Result read_struct_array(const StructDesc& s, const platform::json::Json& arr, std::size_t first, void* value,
                         const Ctx& ctx, bool union_body, Read read) {
  const std::size_t n = arr.size() - first;
  const std::size_t k = s.fields.size();
  std::vector<bool> given(k);
  for (std::size_t i = 0; i < k && i < n; ++i) {
    const auto& f = s.fields[i];
    if (auto e = read(*f.type, arr[first + i], f.addr(value), ctx)) return e;
    given[i] = true;
  }
  walk::default_times(s, given, value, ctx.now);
  if (n <= k) return std::nullopt;
  if (!union_body) return ReadError::invalid_length(n, "fewer elements in array");
  return ReadError::invalid_length(n, walk::sequence_length(k));
}

// A structure read from an object, members in key order: members that name
// no field are ignored, a field the text gave twice is refused.
template <class StructDesc, class Ctx, class Read>
Result read_struct_object(const StructDesc& s, const platform::json::Json& json, void* value, const Ctx& ctx,
                          Read read) {
  std::vector<bool> given(s.fields.size());
  for (auto it = json.begin(); it != json.end(); ++it) {
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
      const auto& f = s.fields[i];
      if (f.name != it.key()) continue;
      if (ctx.duplicates && ctx.duplicates->contains(json, it.key())) return ReadError::duplicate_field(it.key());
      if (auto e = read(*f.type, it.value(), f.addr(value), ctx)) return e;
      given[i] = true;
      break;
    }
  }
  walk::default_times(s, given, value, ctx.now);
  return std::nullopt;
}

// A map: an object whose members are the entries, in the order met; each
// member name is read as a JSON string of the key type.
template <class TypeDesc, class Ctx, class Read>
Result read_map(const TypeDesc& t, const platform::json::Json& json, void* value, const Ctx& ctx, Read read) {
  if (!json.is_object()) return ReadError::invalid_type(json, "a valid map");
  t.seq->clear(value);
  for (auto it = json.begin(); it != json.end(); ++it) {
    t.seq->append(value);
    const std::size_t at = t.seq->size(value) - 1;
    if (auto e = read(*t.key, platform::json::Json(it.key()), t.seq->key(value, at), ctx)) return e;
    if (auto e = read(*t.element, it.value(), t.seq->value(value, at), ctx)) return e;
  }
  return std::nullopt;
}

// The number of a numbered list's member name: a decimal 32-bit number,
// optionally after "+".
inline std::optional<std::uint32_t> item_number(std::string_view key) {
  if (!key.empty() && key[0] == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace generic::registry::walk
