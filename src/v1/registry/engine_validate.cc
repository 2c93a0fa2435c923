// Validation of registry values over the descriptors: each field's checks
// in declaration order (required texts and ids of the value or of each
// element, the length of texts, then bounds, with the checks of nested
// structures, unions and list elements; then the minimum and maximum count
// of a collection). Every finding is appended; nothing stops early.
#include <cstdint>
#include <string>

#include "generic/registry/check_scalar.h"
#include "v1/registry/engine.h"
#include "v1/types/id.h"

namespace v1::registry::engine {

namespace walk = generic::registry::walk;

namespace {

// The version 1 rules of the per-value checks: bounds carried as signed
// numbers, durations bounded to the nanosecond.
struct V1ScalarRules {
  using Bound = std::int64_t;
  using BlobId = types::BlobId;
  static std::string id_text(std::uint64_t id) { return v1::types::Id::to_base32(id); }
  static constexpr bool kExactDurations = true;
  static constexpr bool kOneFloatBound = false;
};

}  // namespace

void validate(const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  walk::validate(t, v, out, walk::check_scalar<V1ScalarRules, desc::FieldDesc, desc::TypeDesc, ValidationErrors>);
}

}  // namespace v1::registry::engine
