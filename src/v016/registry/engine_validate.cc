// Validation of registry values over the descriptors: each field's checks
// in declaration order (required texts and ids, minimum counts, unset ids
// and date-times), then the checks of nested structures, unions and list
// elements. Every finding is appended; nothing stops early.
#include <cstdint>
#include <string>

#include "generic/registry/check_scalar.h"
#include "v016/registry/engine.h"
#include "v016/types/blob_id.h"
#include "v016/types/id.h"

namespace v016::registry::engine {

namespace walk = generic::registry::walk;

namespace {

// The version 0.16 rules of the per-value checks: bounds carried as
// unsigned numbers, durations bounded by their whole milliseconds.
struct V016ScalarRules {
  using Bound = std::uint64_t;
  using BlobId = v016::types::BlobId;
  static std::string id_text(std::uint64_t id) { return v016::types::Id::to_base32(id); }
  static constexpr bool kExactDurations = false;
  static constexpr bool kOneFloatBound = true;
};

}  // namespace

void validate(const desc::TypeDesc& t, const void* v, ValidationErrors& out) {
  walk::validate(t, v, out, walk::check_scalar<V016ScalarRules, desc::FieldDesc, desc::TypeDesc, ValidationErrors>);
}

}  // namespace v016::registry::engine
