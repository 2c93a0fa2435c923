// A write of one registry object, and its outcome.
//
// Insert and Update commit one batch (Update asserts the hash of the record
// as last read); the DataStore object goes to the local registry file as
// compact JSON instead. Ids: the explicit id, else the singleton id for a
// singleton kind (flag bit 0; no id-list entry), else the kind's counter
// for a counter kind (flag bit 1; a batch of its own, never given back),
// else a generated id. Stored forms above 200000 bytes are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v016/registry/object.h"
#include "v016/store/registry/decode.h"

namespace v016::store::registry {

struct RegistryWrite {
  struct Insert {
    v016::registry::Object object;
    std::optional<uint64_t> id;
  };
  struct Update {
    uint64_t id;
    v016::registry::Object object;
    registry::DecodedObject current;  // as last read, with its hash
  };
  struct Delete {
    v016::registry::ObjectType kind;
    uint64_t id;
    std::optional<registry::DecodedObject> current;
  };
  std::variant<Insert, Update, Delete> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  RegistryWrite(T x) : v(std::move(x)) {}  // NOLINT: each form converts implicitly
};


// The largest stored form of an object.
inline constexpr std::size_t kMaxObjectSize = 200000;

struct WriteResult {
  using ObjectId = v016::registry::ObjectId;
  struct Success {
    uint64_t id;
  };
  struct CannotDeleteLinked {
    ObjectId object;
    std::vector<ObjectId> linked;
  };
  struct InvalidSingletonId {};
  struct CannotDeleteSingleton {};
  struct NotFound {
    ObjectId object;
  };
  struct InvalidForeignKey {
    ObjectId object;
  };
  struct PrimaryKeyConflict {
    v016::registry::Property property;
    ObjectId existing;
  };
  struct ValidationError {
    v016::registry::ValidationErrors errors;
  };
  struct NotSupported {};
  std::variant<Success, CannotDeleteLinked, InvalidSingletonId, CannotDeleteSingleton, NotFound, InvalidForeignKey,
               PrimaryKeyConflict, ValidationError, NotSupported>
      v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  WriteResult(T x) : v(std::move(x)) {}  // NOLINT

  // "Success: {id}", "Cannot delete {} because it is linked to: {}, ...",
  // "Invalid singleton id", "Cannot delete singleton", "Not found: {}",
  // "Invalid foreign key: {}", "Primary key conflict on property {} with
  // existing object {}", "Validation error: {}, ...", "Operation not
  // supported".
  std::string to_string() const;
};

}  // namespace v016::store::registry

// The store keeps its name for a write request, so callers need not name the folder.
namespace v016::store {
using registry::RegistryWrite;
}  // namespace v016::store
