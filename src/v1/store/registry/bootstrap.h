// Bootstrap reads: the settings loaders read registry objects through one
// start-up context that never fails. A singleton falls back to its kind's
// default when absent, unreadable, invalid or filtered out; a list keeps
// the valid objects of a kind. What went wrong is recorded as issues, with
// at most one store error per context (the first).
//
// Besides the issues (the error entries, which decide whether a settings
// build may go on) the context keeps warnings, which never fail a build, the
// cluster role object of this node and the node's record (the registry
// handle's settings).
//
// Debug form of an issue, used in the message of a failed settings build:
//   Validation { object_id: OBJ, errors: [ERROR, ...] }
//   Build { object_id: OBJ, message: "TEXT" }
//   Internal { object_id: Some(OBJ) | None, error: ERR }
//   NotFound { object_id: OBJ }
// with OBJ as ObjectId { object: Kind, id: Id(N) }.
//
// REQUIRES: one read at a time per context.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v1/registry/object.h"
#include "v1/registry/property.h"
#include "v1/registry/validation_error.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {

struct InvalidIssue {
  uint64_t id = 0;
  v1::registry::ObjectType kind{0};
  v1::registry::ValidationErrors errors;
};
struct MessageIssue {
  uint64_t id = 0;
  v1::registry::ObjectType kind{0};
  std::string message;
};
struct StoreErrorIssue {
  Error error;
  std::optional<ObjectId> object;  // absent for a failed listing
};
struct NotFoundIssue {
  uint64_t id = 0;
  v1::registry::ObjectType kind{0};
};
using BootstrapIssue = std::variant<InvalidIssue, MessageIssue, StoreErrorIssue, NotFoundIssue>;

// The debug form of an issue (see the top of this file).
std::string issue_debug_form(const BootstrapIssue& issue);

// A remark about a setting that never fails a build.
struct BootstrapWarning {
  std::string message;
  uint64_t id = 0;
  v1::registry::ObjectType object{0};
  v1::registry::Property property{kNoProperty};

  static constexpr uint16_t kNoProperty = 65535;
  friend bool operator==(const BootstrapWarning&, const BootstrapWarning&) = default;
};

// One listed object of a kind with its id, kind and record hash.
struct ListedObject {
  v1::registry::Object object;
  uint64_t id = 0;
  v1::registry::ObjectType object_type{0};
  uint64_t hash = 0;
};

// A record sink that decodes each value as the listed kind and appends it
// to `out`; answers false (appending nothing) when it does not decode.
RecordSink object_sink(std::vector<ListedObject>& out);

class Bootstrap {
 public:
  // Answers true for an object (and its record hash) to be treated as
  // absent; it may rewrite an object it keeps, in place, before the
  // settings code sees it.
  using Filter = std::function<bool(v1::registry::Object&, uint64_t hash)>;

  explicit Bootstrap(Registry registry, Filter filter = {})
      : registry_(std::move(registry)), filter_(std::move(filter)) {}

  const Registry& registry() const { return registry_; }
  // The data store the registry lives in.
  const Store& data_store() const { return registry_.store(); }
  // The record of this node (host name, node id, recovery mode, role).
  const Registry::Settings& node() const { return registry_.settings(); }

  // The ClusterRole object of this node, once the settings build found it.
  const std::optional<v1::registry::Object>& cluster_role() const { return cluster_role_; }
  void set_cluster_role(v1::registry::Object role) { cluster_role_ = std::move(role); }

  const std::vector<BootstrapWarning>& warnings() const { return warnings_; }
  void push_warning(BootstrapWarning warning) { warnings_.push_back(std::move(warning)); }

  const std::vector<BootstrapIssue>& issues() const { return issues_; }
  bool store_error_recorded() const { return store_error_recorded_; }
  void push_issue(BootstrapIssue issue);
  // Records the first store error of the context; later ones are dropped.
  void push_store_error(Error error, std::optional<ObjectId> object);
  // Whether the filter discards the object (which it may have rewritten).
  bool apply_filter(v1::registry::Object& object, uint64_t hash) const;

  // One object through Registry::get: absent, failed and filtered-out reads
  // give nothing; a failure is recorded by push_store_error.
  std::optional<HashedObject> get(v1::registry::ObjectType kind, uint64_t id);

  // The singleton of `kind`, or the kind's default (with an Invalid issue
  // when the stored one fails validation). REQUIRES: `kind` has a schema.
  v1::registry::Object singleton(v1::registry::ObjectType kind);

  // The valid objects of `kind` in ascending id order; empty when the
  // listing fails (the error recorded without an object).
  std::vector<ListedObject> list(v1::registry::ObjectType kind);

 private:
  Registry registry_;
  Filter filter_;
  std::optional<v1::registry::Object> cluster_role_;
  std::vector<BootstrapIssue> issues_;
  std::vector<BootstrapWarning> warnings_;
  bool store_error_recorded_ = false;
};

}  // namespace v1::store::registry
