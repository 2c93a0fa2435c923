#include "v016/store/registry/bootstrap.h"

namespace v016::store::registry {

using v016::registry::Object;
using v016::registry::ObjectType;

void Bootstrap::record_read_failure(Error error, std::optional<std::pair<uint64_t, ObjectType>> object) {
  if (read_failure_recorded) return;
  read_failure_recorded = true;
  issues.emplace_back(BootstrapIssue::ReadError{std::move(error), object});
}

std::optional<Object> Bootstrap::setting(ObjectType kind) {
  auto read = registry_.get_typed(kind, SINGLETON_ID);
  if (!read) {
    record_read_failure(std::move(read.error()), std::pair(SINGLETON_ID, kind));
    return Object::make(kind);
  }
  if (!*read) return Object::make(kind);
  Object& object = **read;
  if (rejected(object)) return Object::make(kind);
  v016::registry::ValidationErrors errors;
  object.validate(errors);
  if (!errors.empty()) {
    issues.emplace_back(BootstrapIssue::Invalid{SINGLETON_ID, kind, std::move(errors)});
    return Object::make(kind);
  }
  return std::move(object);
}

std::vector<ListedObject> Bootstrap::list(ObjectType kind) {
  auto listed = registry_.list(kind);
  if (!listed) {
    record_read_failure(std::move(listed.error()), std::nullopt);
    return {};
  }
  std::vector<ListedObject> out;
  out.reserve(listed->size());
  for (ListedObject& element : *listed) {
    if (rejected(element.object)) continue;
    v016::registry::ValidationErrors errors;
    element.object.validate(errors);
    if (!errors.empty()) {
      issues.emplace_back(BootstrapIssue::Invalid{element.id, kind, std::move(errors)});
      continue;
    }
    out.push_back(std::move(element));
  }
  return out;
}

}  // namespace v016::store::registry
