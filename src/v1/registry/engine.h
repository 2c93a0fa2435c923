// The version 1 registry engine: the operations of every kind, written once
// over the generated descriptors (descriptor.h). Records are reached through
// `void*`; the caller guarantees that each pointer holds the storage its
// descriptor names (see the TypeCode comments).
#pragma once

#include <optional>

#include "generic/registry/read_error.h"
#include "platform/json/json_fwd.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/pickle/reader.h"
#include "v1/registry/pickle/writer.h"
#include "v1/registry/types/values.h"
#include "v1/registry/validation_error.h"

namespace v1::registry {

// The JSON readers' error: one message in the wording of the JSON facility's
// generic errors ("invalid type: ..., expected ..."). Both versions word
// them alike.
using ReadError = generic::registry::ReadError;

}  // namespace v1::registry

namespace v1::registry::engine {

// How deeply a value may nest, counted as its JSON form nests (each
// structure, union and collection one level): the JSON text limit
// (platform::json::kMaxDepth), so every value read or decoded can be written
// as a text that reads back. Types that reach themselves through a list
// could otherwise nest without end: deeper JSON fails to read with
// "recursion limit exceeded" and deeper stored values are corrupt, so no
// writer or check that walks a value recurses without bound.
inline constexpr unsigned kMaxNesting = 128;

// Appends the stored form of `value`: a structure body, or a union's variant
// index and body, or a plain value.
void encode(const desc::TypeDesc& type, const void* value, pickle::Writer& w);

struct DecodeContext {
  types::UTCDateTime now;  // the default of date-times that default to the current time
  unsigned depth = 0;      // the levels entered so far (kMaxNesting)
};

// Reads the stored form into `value`, which starts at its default. False
// when the bytes are corrupt; `value` is then in an unspecified state and
// must be dropped.
bool decode(const desc::TypeDesc& type, void* value, pickle::Reader& r, const DecodeContext& ctx);

struct ReadContext {
  types::UTCDateTime now;  // the default of date-times that default to the time of reading
  // When the value was parsed from a text: a member given twice fails.
  const platform::json::DuplicateKeys* duplicates = nullptr;
  // Inside a union's body: the value was collected by the union's reader
  // before it was handed on, a union's tag may also be given as its
  // variant index, and a structure given as a too long array names its
  // field count ("2 elements in sequence").
  bool buffered = false;
  unsigned depth = 0;  // the levels entered so far (kMaxNesting)
};

// Reads the JSON form into `value`, which starts at its default. The first
// error ends the read.
std::optional<ReadError> read_json(const desc::TypeDesc& type, const platform::json::Json& json, void* value,
                                   const ReadContext& ctx);

// The JSON form of `value`: every field of a structure, absent optional
// values as null, sets as objects of their members mapped to true.
platform::json::Json write_json(const desc::TypeDesc& type, const void* value);

// Appends the findings of `value`'s checks, in field order, never stopping
// early.
void validate(const desc::TypeDesc& type, const void* value, ValidationErrors& out);

// Adds the index entries the field rules of `value` give.
// REQUIRES: `value` outlives `keys` (texts are borrowed).
void index_keys(const desc::TypeDesc& type, const void* value, IndexKeySet& keys);

// The owning tenant: the present `memberTenantId` of the record (of its
// union variant), else nothing.
std::optional<std::uint64_t> member_tenant_id(const desc::TypeDesc& type, const void* value);

// The current time in whole seconds since the epoch (0 before the epoch).
types::UTCDateTime now_seconds();

}  // namespace v1::registry::engine
