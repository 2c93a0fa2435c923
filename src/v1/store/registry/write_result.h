// The requests and outcomes of a registry write (Registry::write).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v1/registry/object.h"
#include "v1/registry/property.h"
#include "v1/registry/validation_error.h"
#include "v1/store/registry/record.h"

namespace generic::trc {
class DiagWriter;
}  // namespace generic::trc

namespace v1::store::registry {

// One registry object named by kind and id. Text: "<Kind> with id <base-32 id>".
struct ObjectId {
  v1::registry::ObjectType kind{0};
  uint64_t id = 0;
  std::string to_string() const;
  // Diagnostic form: ObjectId { object: <Kind>, id: Id(<decimal>) }.
  void diag(generic::trc::DiagWriter& w) const;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// --- requests ------------------------------------------------------------------
// The objects are borrowed for the duration of the write.
struct InsertOp {
  std::optional<uint64_t> id;
  const v1::registry::Object* object = nullptr;
};
struct UpdateOp {
  const v1::registry::Object* object = nullptr;
  const HashedObject* stored = nullptr;  // as read with Registry::get
  uint64_t id = 0;
};
struct DeleteOp {
  v1::registry::ObjectType kind{0};
  uint64_t id = 0;
  std::vector<v1::registry::ObjectType> non_blocking;
  const HashedObject* stored = nullptr;  // optional pre-read object
};
using WriteOp = std::variant<InsertOp, UpdateOp, DeleteOp>;

// --- outcomes ------------------------------------------------------------------
struct WriteResult {
  enum class Kind : uint8_t {
    Success,
    CannotDelete,
    InvalidSingletonId,
    CannotDeleteSingleton,
    NotFound,
    InvalidForeignKey,
    NotSameScope,
    PrimaryKeyConflict,
    ValidationError,
    NotSupported,
  };
  enum class Scope : uint8_t { Tenant, Account };

  Kind kind = Kind::Success;
  uint64_t id = 0;                          // Success
  ObjectId object;                          // CannotDelete, NotFound, InvalidForeignKey, NotSameScope,
                                            // PrimaryKeyConflict (the holder)
  std::vector<ObjectId> linked;             // CannotDelete
  Scope scope = Scope::Tenant;              // NotSameScope
  v1::registry::Property property{0};       // PrimaryKeyConflict
  v1::registry::ValidationErrors errors;    // ValidationError

  static WriteResult success(uint64_t id);
  static WriteResult simple(Kind kind);
  static WriteResult with_object(Kind kind, ObjectId o);
  static WriteResult cannot_delete(ObjectId o, std::vector<ObjectId> linked);
  static WriteResult not_same_scope(ObjectId o, Scope scope);
  static WriteResult primary_key_conflict(v1::registry::Property property, ObjectId holder);
  static WriteResult validation_error(v1::registry::ValidationErrors errors);

  bool is_success() const { return kind == Kind::Success; }
  // "Success: <id>", "Cannot delete <object> because it is linked to: <a>, <b>, ",
  // "Invalid singleton id", "Cannot delete singleton", "Not found: <object>",
  // "Invalid foreign key: <object>", "<object> is not in the same tenant as
  // this object", "Primary key conflict on property <p> with existing object
  // <object>", "Validation error: <e>, ", "Operation not supported".
  std::string to_string() const;
};

}  // namespace v1::store::registry
