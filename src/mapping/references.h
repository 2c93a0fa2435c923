// The references between converted objects and the order in which they are
// written: an object after the objects it refers to (ties by kind rank,
// kind name, identifier, position). A cycle is split at its least object,
// written first without the closing references (null, a reduced set or map,
// or a union's first variant without properties) and completed by a second
// write, a DeferredUpdate; a cycle that cannot be split is an error issue.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mapping/compiled_schema.h"
#include "mapping/records.h"

namespace mapping {

struct WriteOrderKey {
  uint8_t rank = 6;
  std::string_view kind;
  const ObjectId* id = nullptr;
  std::strong_ordering operator<=>(const WriteOrderKey& other) const;
  bool operator==(const WriteOrderKey& other) const { return (*this <=> other) == 0; }
};

WriteOrderKey write_order_key(const ConvertedObject& object);

// The property set of a value of `kind`: a single schema's, or the variant's
// named by the value's "@type"; none otherwise.
const FieldSet* property_set_of(const CompiledSchema& schema, std::string_view kind, const platform::json::Json& value);

// The numeric identifier an identifier text gives, or none.
std::optional<uint64_t> decode_id(std::string_view text);

using ReferencePair = std::pair<std::string, uint64_t>;

// Appends the (kind, id) references held by `value` of type `type`.
void collect_references(const CompiledSchema& schema, const ValueType& type, const platform::json::Json& value,
                        std::vector<ReferencePair>& out);
// The same for an object value of the definition `name`.
void collect_object_references(const CompiledSchema& schema, std::string_view name, const platform::json::Json& value,
                               std::vector<ReferencePair>& out);

// Reorders the outcome's objects for writing, splits cycles into deferred
// updates and appends the issues; never fails.
void resolve_references(const CompiledSchema& target, Outcome& outcome);

// resolve_references over an outcome holding only `objects`.
Outcome order_for_writing(const CompiledSchema& target, std::vector<ConvertedObject> objects);

}  // namespace mapping
