#include "v1/store/registry/write_result.h"

#include "generic/trc/diag.h"
#include "v1/types/id.h"

namespace v1::store::registry {

void ObjectId::diag(generic::trc::DiagWriter& w) const {
  w.open_record("ObjectId").field("object").word(kind.as_str());
  w.field("id").open_tuple("Id").item().uint(id).close();
  w.close();
}

std::string ObjectId::to_string() const {
  std::string out(kind.as_str());
  out += " with id ";
  out += v1::types::Id::to_base32(id);
  return out;
}

WriteResult WriteResult::simple(Kind kind) {
  WriteResult r;
  r.kind = kind;
  return r;
}
WriteResult WriteResult::success(uint64_t id) {
  WriteResult r;
  r.id = id;
  return r;
}
WriteResult WriteResult::with_object(Kind kind, ObjectId o) {
  WriteResult r = simple(kind);
  r.object = o;
  return r;
}
WriteResult WriteResult::cannot_delete(ObjectId o, std::vector<ObjectId> linked) {
  WriteResult r = with_object(Kind::CannotDelete, o);
  r.linked = std::move(linked);
  return r;
}
WriteResult WriteResult::not_same_scope(ObjectId o, Scope scope) {
  WriteResult r = with_object(Kind::NotSameScope, o);
  r.scope = scope;
  return r;
}
WriteResult WriteResult::primary_key_conflict(v1::registry::Property property, ObjectId holder) {
  WriteResult r = with_object(Kind::PrimaryKeyConflict, holder);
  r.property = property;
  return r;
}
WriteResult WriteResult::validation_error(v1::registry::ValidationErrors errors) {
  WriteResult r = simple(Kind::ValidationError);
  r.errors = std::move(errors);
  return r;
}

std::string WriteResult::to_string() const {
  switch (kind) {
    case Kind::Success: return "Success: " + v1::types::Id::to_base32(id);
    case Kind::CannotDelete: {
      std::string out = "Cannot delete " + object.to_string() + " because it is linked to: ";
      for (const ObjectId& o : linked) out += o.to_string() + ", ";
      return out;
    }
    case Kind::InvalidSingletonId: return "Invalid singleton id";
    case Kind::CannotDeleteSingleton: return "Cannot delete singleton";
    case Kind::NotFound: return "Not found: " + object.to_string();
    case Kind::InvalidForeignKey: return "Invalid foreign key: " + object.to_string();
    case Kind::NotSameScope:
      return object.to_string() + " is not in the same " + (scope == Scope::Tenant ? "tenant" : "account") +
             " as this object";
    case Kind::PrimaryKeyConflict:
      return "Primary key conflict on property " + std::string(property.as_str()) + " with existing object " +
             object.to_string();
    case Kind::ValidationError:
      return errors.empty() ? "Validation error: " : v1::registry::validation_failure_text(errors);
    case Kind::NotSupported: return "Operation not supported";
  }
  return {};
}

}  // namespace v1::store::registry
