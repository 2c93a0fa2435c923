// Bootstrap: the context of one pass of settings loading over the registry.
// Its reads never fail: a failed read, an object its validator refuses or
// one the object hook rejects becomes an issue (or nothing) and the kind's
// default, or an empty list, stands in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v016/registry/validation_error.h"
#include "v016/store/registry/registry.h"

namespace v016::store::registry {

struct BootstrapIssue {
  struct Invalid {
    uint64_t id;
    v016::registry::ObjectType kind;
    v016::registry::ValidationErrors errors;
  };
  struct Message {
    uint64_t id;
    v016::registry::ObjectType kind;
    std::string text;
  };
  struct ReadError {
    Error error;
    // The object being read; none when a listing failed.
    std::optional<std::pair<uint64_t, v016::registry::ObjectType>> object;
  };
  std::variant<Invalid, Message, ReadError> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  BootstrapIssue(T x) : v(std::move(x)) {}  // NOLINT
};

// Given each object a bootstrap read obtains (it may change it in place,
// keeping its kind); true rejects the object.
using ObjectHook = std::function<bool(v016::registry::Object&)>;

class Bootstrap {
 public:
  explicit Bootstrap(const Registry& registry) : registry_(registry) {}

  // The singleton object of `kind` (under SINGLETON_ID) when it reads,
  // passes the hook and validates; the kind's default otherwise. None only
  // for a kind whose schema is not available.
  std::optional<v016::registry::Object> setting(v016::registry::ObjectType kind);
  // The objects of `kind` that pass the hook and validate, in id order.
  std::vector<ListedObject> list(v016::registry::ObjectType kind);

  std::vector<BootstrapIssue> issues;
  bool read_failure_recorded = false;
  std::shared_ptr<const ObjectHook> object_hook;

 private:
  void record_read_failure(Error error, std::optional<std::pair<uint64_t, v016::registry::ObjectType>> object);
  bool rejected(v016::registry::Object& object) const { return object_hook && *object_hook && (*object_hook)(object); }

  const Registry& registry_;
};

}  // namespace v016::store::registry
