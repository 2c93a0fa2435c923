// Reading a structure's fields from the parts of a tagged value that the
// text scanner split out (json_text.h), over either version's descriptors:
// the members other than "@type" in document order (a field given twice is
// refused, members that name no field are skipped), or the elements after
// the name in declaration order (missing trailing ones at their defaults,
// surplus elements refused once the fields have been read). Each part is
// read with the repeated keys recorded for its own text.
//
// `read(type, json, value, ctx)` is the version's reader of one value
// (engine::read_json); `ctx` is its ReadContext.
#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "generic/registry/json_text.h"
#include "generic/registry/json_walk.h"

namespace generic::registry::walk {

template <class FieldDesc, class Ctx, class Read>
Result read_part(const FieldDesc& f, const json_text::TaggedPart& part, void* record, const Ctx& ctx, Read read) {
  Ctx inner = ctx;
  inner.duplicates = part.duplicates.get();
  return read(*f.type, part.value, f.addr(record), inner);
}

template <class StructDesc, class Ctx, class Read>
Result read_tagged_members(const StructDesc& s, const std::vector<json_text::TaggedPart>& members, void* record,
                           const Ctx& ctx, Read read) {
  std::vector<bool> given(s.fields.size());
  for (const auto& m : members) {
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
      if (s.fields[i].name != m.key) continue;
      if (given[i]) return ReadError::duplicate_field(m.key);
      if (auto e = walk::read_part(s.fields[i], m, record, ctx, read)) return e;
      given[i] = true;
      break;
    }
  }
  walk::default_times(s, given, record, ctx.now);
  return std::nullopt;
}

template <class StructDesc, class Ctx, class Read>
Result read_tagged_elements(const StructDesc& s, const std::vector<json_text::TaggedPart>& elements, void* record,
                            const Ctx& ctx, Read read) {
  const std::size_t n = std::min(elements.size(), s.fields.size());
  std::vector<bool> given(s.fields.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto e = walk::read_part(s.fields[i], elements[i], record, ctx, read)) return e;
    given[i] = true;
  }
  if (elements.size() > s.fields.size())
    return ReadError::invalid_length(elements.size(), walk::sequence_length(s.fields.size()));
  walk::default_times(s, given, record, ctx.now);
  return std::nullopt;
}

// The body of a scanned tagged value: from its elements or its members.
template <class StructDesc, class Ctx, class Read>
Result read_tagged_body(const StructDesc& s, const json_text::Tagged& scanned, void* record, const Ctx& ctx,
                        Read read) {
  return scanned.array ? walk::read_tagged_elements(s, scanned.parts, record, ctx, read)
                       : walk::read_tagged_members(s, scanned.parts, record, ctx, read);
}

// A record of a union type (a generated struct with `variant`) read from
// its text: the variant its "@type" names (`variant_of`, with `expected` in
// the error for a value of another type), then its body; text after the
// value fails. Date-times that default to the time of reading take `now()`.
template <class Record, class Ctx, class UnionDesc, class Now, class Read>
std::expected<Record, ReadError> read_tagged_text(std::string_view text, const UnionDesc& u,
                                                  json_text::VariantOf variant_of, std::string_view expected,
                                                  Now now, Read read) {
  json_text::Scanner s(text);
  auto scanned = json_text::scan_tagged(s, variant_of, expected);
  if (!scanned) return std::unexpected(scanned.error());
  Record out;
  out.variant = scanned->variant;
  const auto& variant = u.variants[scanned->variant];
  const Ctx ctx{now()};
  auto err = walk::read_tagged_body(*variant.body, *scanned, variant.addr(&out), ctx, read);
  if (err) return std::unexpected(std::move(*err));
  if (auto trailing = s.end()) return std::unexpected(*trailing);
  return out;
}

}  // namespace generic::registry::walk
