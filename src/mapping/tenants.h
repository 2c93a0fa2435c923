// Tenants, owners and the references of converted objects. Version 1 wants
// an object and the objects it refers to in the same tenant, and an
// account-owned object's account to exist. A reference to an object that
// was not migrated, or that lives in another tenant, is removed (nullable
// properties, set members, map keys, list entries) or reported when it
// cannot be cleared; a tenant's reference to a shared DNS server or ACME
// provider is redirected to a copy made for that tenant, whose identifier
// has bit 62 set.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "mapping/compiled_schema.h"
#include "mapping/path.h"
#include "mapping/records.h"
#include "mapping/value_walk.h"
#include "platform/json/json.h"

namespace mapping {

enum class ReferenceProblem : uint8_t { target_without_tenant, target_in_other_tenant, target_not_migrated };

struct PendingReference {
  ObjectRef target;
  std::string path;
  ReferenceProblem problem;
  std::optional<uint64_t> target_tenant;
  std::optional<uint64_t> own_tenant;
};

// Kind name -> (numeric id -> tenant id when in a migrated tenant).
using MigratedObjects = std::map<std::string, std::map<uint64_t, std::optional<uint64_t>>, std::less<>>;
// (kind, shared object id, tenant id) -> copy id.
using SharedCopies = std::map<std::tuple<std::string, uint64_t, uint64_t>, uint64_t>;

// The context of examining one converted object. REQUIRES: the borrowed
// tables outlive it.
struct ReferenceWalk {
  std::optional<uint64_t> tenant;
  Path path;
  std::vector<PendingReference> pending;
  SharedCopies* shared_copies = nullptr;
  const CompiledSchema* schema = nullptr;
  const MigratedObjects* migrated = nullptr;
  const std::set<std::string, std::less<>>* tenant_scoped = nullptr;
  std::vector<Issue>* issues = nullptr;
  ObjectRef object;
};

std::optional<PendingReference> resolve_reference(const ReferenceWalk& walk, std::string_view name,
                                                  std::string_view text);
Verdict check_value_references(ReferenceWalk& walk, const ValueType& type, platform::json::Json& value);
// Each property of an object value; a nullable property that must go is set
// to null (its problems reported), a required one drops the object.
Verdict check_object_references(ReferenceWalk& walk, std::string_view name, platform::json::Json& value);
void drop_dangling_keys(ReferenceWalk& walk, std::string_view name, platform::json::Json& object);
void flush_pending_references(ReferenceWalk& walk);
uint64_t shared_copy_id(std::string_view schema, uint64_t id, uint64_t tenant);

// The tenant pass over the outcome's converted objects.
void check_tenants(const ConvertContext& context, Outcome& outcome);

}  // namespace mapping
