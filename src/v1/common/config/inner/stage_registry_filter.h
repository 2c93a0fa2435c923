// The object filter the target's server stage installs on its registry, so
// that building the migrated settings sets up only the data store and the
// blob store and contacts no other service they name.
//
//   Directory, HttpLookup, StoreLookup    hidden (read as absent)
//   InMemoryStore, SearchStore            reset to Default
//   Coordinator, MetricsStore,
//   TracingStore                          reset to Disabled
//   BlobStore                             paths passed through the path map
//                                         (when there is one), then the read
//                                         replicas of PostgreSQL and MySQL
//                                         stores (also as Sharded members)
//                                         emptied
//   every other kind                      unchanged
//
// Resetting replaces the whole object by the bare variant, dropping what it
// held. The filter keeps nothing between calls and changes only the object
// it is given.
#pragma once

#include <optional>

#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/registry.h"

namespace v1::common::config::inner {

// The filter for a stage whose blob store paths go through `path_map`
// (none: paths are kept as read).
v1::store::registry::Bootstrap::Filter stage_registry_filter(std::optional<v1::store::Registry::PathMap> path_map);

}  // namespace v1::common::config::inner
