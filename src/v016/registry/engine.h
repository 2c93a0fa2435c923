// The registry engine: the operations of every kind, written once over the
// descriptors (descriptor.h). Records are reached through `void*`; the
// caller guarantees that each pointer holds the storage its descriptor
// names (see the TypeCode comments).
#pragma once

#include <optional>
#include <vector>

#include "generic/registry/types/datetime.h"
#include "platform/json/json_fwd.h"
#include "v016/registry/common_names.h"
#include "v016/registry/descriptor.h"
#include "v016/registry/json_value.h"
#include "v016/registry/pickle.h"
#include "v016/registry/validation_error.h"

namespace v016::registry::engine {

// Appends the stored form of `value` (no revision byte).
void encode(const desc::TypeDesc& type, const void* value, pickle::Writer& w);

// Reads the stored form into `value`, which starts at its default. False
// when the bytes are corrupt; `value` is then in an unspecified state and
// must be dropped.
bool decode(const desc::TypeDesc& type, void* value, pickle::Reader& r);

// How deeply structures and unions may nest inside one value (as deep as the
// JSON parser lets a text nest). Types that reach themselves through a list
// could otherwise nest without end; deeper JSON fails to read with
// "recursion limit exceeded" and deeper stored values are corrupt.
inline constexpr unsigned kMaxNesting = 128;

struct ReadContext {
  types::UtcDateTime now;  // the default of date-times that default to the time of reading
  // Keys the JSON text gave twice in one object; a struct field or "@type"
  // among them is refused as a duplicate field. Null when the value did not
  // come from a text.
  const platform::json::DuplicateKeys* duplicates = nullptr;
  // Inside a union's body: the value is read from the copy that the union
  // reader made of its members, where a union's tag may also be given as
  // its variant index.
  bool buffered = false;
  // Structures and unions entered above the value being read.
  unsigned depth = 0;
};

// The current time in whole seconds since the epoch (0 before the epoch):
// the time of reading that date-times defaulting to it take.
using generic::registry::types::now_seconds;

// Reads the JSON form into `value`, which starts at its default.
std::optional<ReadError> read_json(const desc::TypeDesc& type, const platform::json::Json& json, void* value,
                                   const ReadContext& ctx);

// Appends the findings of `value`'s checks, in field order, never stopping
// early.
void validate(const desc::TypeDesc& type, const void* value, ValidationErrors& out);

// The generic value; texts are moved out of `value`.
JsonValue to_value(const desc::TypeDesc& type, void* value);

}  // namespace v016::registry::engine
