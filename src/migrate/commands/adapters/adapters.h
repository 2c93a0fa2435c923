// Opening the stores of a forward command: the version 0.16 source with the
// refusals of a changing SQLite file, the probe of a store's schema markers,
// and the checks and the target claim that tie a new version 1 target to its
// state directory before the target adapter opens it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "migrate/command_error.h"
#include "migrate/stores/stores.h"
#include "model/source.h"
#include "model/target.h"
#include "source_v016/open.h"
#include "source_v016/source_v016.h"
#include "state/sqlite/state_db.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/data_store.h"

namespace migrate::commands::adapters {

// 16 random bytes naming the state directory that created a target.
using TargetClaim = std::array<std::uint8_t, 16>;

// The --path-map rules as the source applies them.
source_v016::PathMap path_rewriter(stores::PathMap ordered);

// A version 1 target definition without its read replicas, so the target
// opens its primary database alone.
v1::registry::schema::DataStore without_read_replicas(v1::registry::schema::DataStore definition);

// Rewrites the directory of each file-system blob store and the cluster file
// of each FoundationDB blob store, members of a sharded store included.
void map_blob_store_paths(const source_v016::PathMap& rewrite, v1::registry::schema::BlobStore& settings);

// The directories of the file-system blob stores, in member order.
std::vector<std::string> blob_store_dirs(const v1::registry::schema::BlobStore& settings);

// Failed errors under "cannot read the v0.16 configuration" and "cannot open
// the v0.16 store". A SQLite source without a "-wal" file is opened up to 3
// times until the file is the same before and after the opening.
std::expected<std::shared_ptr<source_v016::SourceV016>, CommandError> open_source_v016(
    const std::filesystem::path& definition, const stores::PathMap& ordered_map);

// The schema markers of a store, or "failed to open the v0.16 store: {}".
std::expected<source_v016::SchemaVersion, std::string> probe_v016_store(const std::filesystem::path& definition,
                                                                        const stores::PathMap& ordered_map);

// The recorded "target_claim" when it is 32 lowercase hexadecimal digits,
// else a new one recorded on the spot.
std::expected<TargetClaim, CommandError> state_target_claim(const state::sqlite::StateDb& db);
std::expected<TargetClaim, CommandError> record_new_target_claim(const state::sqlite::StateDb& db);

enum class StoreVersion : std::uint8_t { V016, V1 };

// The state directory must lie outside every file-system blob store of the
// store's settings, as this host sees it through the own map and, when given,
// through the other side's map. Best effort: a definition that cannot be
// read, a store that cannot be opened or settings that cannot be read pass,
// and so does a version 1 store kept in local files that do not exist.
std::expected<void, CommandError> check_shared_blob_store(const std::filesystem::path& state,
                                                          const std::filesystem::path& definition, StoreVersion version,
                                                          const stores::PathMap& own_map,
                                                          const std::optional<stores::PathMap>& other_map);

// What a forward command names: both definition files with their ordered maps.
struct ForwardStores {
  std::filesystem::path source;
  stores::PathMap source_map;
  std::filesystem::path target;
  stores::PathMap target_map;
};

// The version 1 target adapter's opening: the target definition with its
// map, and the claim it must hold (none for verify).
class TargetOpener {
 public:
  virtual ~TargetOpener() = default;
  // Whether the target already holds a version 1 store; errors are texts.
  virtual std::expected<bool, std::string> holds_v1_store(const std::filesystem::path& definition,
                                                          const stores::PathMap& ordered_map) const;
  virtual std::expected<std::shared_ptr<model::Target>, std::string> open(const std::filesystem::path& definition,
                                                                          const stores::PathMap& ordered_map,
                                                                          const std::optional<TargetClaim>& claim) const;
};

struct OpenedStores {
  std::shared_ptr<source_v016::SourceV016> source;
  std::shared_ptr<model::Target> target;
};

// The checks and openings of a forward command in their order; with a state
// database the target definition's fingerprint and the claim are compared or
// recorded in its meta table.
// Refuses a file store's target location that cannot hold a v1 store of its
// back end (Usage): "the v1 --target {path} is a folder, not a file; a
// SQLite store is one file", "the v1 --target {path} is not a v1 data store:
// the file is not a SQLite database", "the v1 --target {path} is a file, not
// a folder; a RocksDB store is a folder". A missing or empty location, or a
// network store, passes. Nothing is opened or written.
std::expected<void, CommandError> check_target_location(const std::filesystem::path& definition,
                                                        const stores::PathMap& ordered_map);

std::expected<OpenedStores, CommandError> open_target_v1(const ForwardStores& stores,
                                                         const state::sqlite::StateDb* db,
                                                         const std::optional<std::string>& target_fingerprint,
                                                         const TargetOpener& opener);

}  // namespace migrate::commands::adapters
