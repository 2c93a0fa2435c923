// Store definition files as the tool itself reads them, apart from the typed
// readers of each version: path maps, path resolution, the file-system
// location of a store, the overlap tests and the refusals built on them, the
// same-database test of network stores, and the fingerprint and identity of a
// pair of definitions. Nothing here opens a store or writes a file.
//
// Refusals are Usage errors carrying the plain message (exit status 2); a
// definition that cannot be read or parsed, or a directory that cannot be
// listed, is a Failed error "{context}: {cause}" (exit status 1).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "migrate/cli/path_map.h"
#include "migrate/command_error.h"

namespace migrate::stores {

// One FROM=TO entry of --path-map or --target-path-map.
using PathMapEntry = cli::PathMap;
// The entries, ordered by order_path_map before any other use.
using PathMap = std::vector<PathMapEntry>;

enum class Side : std::uint8_t { Source, Target };

// The file-system location of a SQLite file or a RocksDB directory.
struct StoreLocation {
  bool sqlite = false;
  std::filesystem::path path;  // resolved, absolute

  // `path`; for SQLite also `path` with "-wal", "-shm" and "-journal" appended.
  std::vector<std::filesystem::path> covered_paths() const;
  bool operator==(const StoreLocation&) const = default;
};

struct SqlEndpoint {
  std::string host;  // ASCII lower case; local aliases are "localhost"
  std::uint64_t port = 0;
  std::string database;  // ASCII lower case
  bool operator==(const SqlEndpoint&) const = default;
};

// The value parser of --path-map and --target-path-map; messages
// "expected <from>=<to>, got {}" and "path map entries must be absolute paths: {}".
std::expected<PathMapEntry, std::string> parse_path_map_entry(std::string_view text);
// Stable sort by the byte length of `from`, longest first.
PathMap order_path_map(PathMap entries);
// The path after the first matching entry (whole components, with case), or unchanged.
std::string map_path(const PathMap& ordered, std::string_view path);
// Absolute, with every existing prefix canonical and dangling links followed
// up to `depth` levels; a tail that does not exist stays as written.
std::filesystem::path resolve_path(const std::filesystem::path& path, int depth = 40);

// "cannot read {file}: {os}" and "cannot parse {file}: {reader}".
// The whole file, or the errno of the failing call.
std::expected<std::string, int> read_whole_file(const std::filesystem::path& path);

std::expected<nlohmann::json, CommandError> load_definition(const std::filesystem::path& file);
// None for a definition that is not a SQLite or RocksDB store with a text
// "path". A SQLite path that is a "file:" URI is refused (Usage); a SQLite or
// RocksDB definition without "path" or with an empty one is the Failed error
// "invalid store definition {file}: Property 'path' is required".
std::expected<std::optional<StoreLocation>, CommandError> store_location(const std::filesystem::path& file,
                                                                         const PathMap& ordered, Side side);

bool path_within(const std::filesystem::path& inner, const std::filesystem::path& outer);
bool physically_within(const std::filesystem::path& inner, const std::filesystem::path& outer);
bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);
bool location_overlaps(const StoreLocation& location, const std::filesystem::path& path);
bool locations_overlap(const StoreLocation& a, const StoreLocation& b);

std::expected<void, CommandError> check_state_outside_store(const std::filesystem::path& state,
                                                            const StoreLocation& location, std::string_view label);
struct DefinitionWithMap {
  std::filesystem::path file;
  PathMap ordered_map;
};
std::expected<void, CommandError> check_state_outside_stores(const std::filesystem::path& state,
                                                             const DefinitionWithMap& source,
                                                             const std::optional<DefinitionWithMap>& target);
std::expected<void, CommandError> check_target_apart(const StoreLocation& source, const StoreLocation& target,
                                                     std::string_view label);
std::expected<void, CommandError> check_rollback_state_apart(const std::filesystem::path& rollback_state,
                                                             const std::filesystem::path& forward_state);
std::expected<void, CommandError> check_rollback_target_new(const std::filesystem::path& file);

// Whether two parsed definitions name the same PostgreSQL or MySQL database
// or the same FoundationDB cluster.
bool same_network_store(const nlohmann::json& a, const nlohmann::json& b);
// `cwd` and `env_cluster_file` are gathered once by the caller.
std::filesystem::path fdb_cluster_file(const std::filesystem::path& cwd,
                                       const std::optional<std::string>& env_cluster_file,
                                       const nlohmann::json& definition);
SqlEndpoint sql_endpoint(const nlohmann::json& definition, std::uint64_t default_port);

// The 32 lowercase hexadecimal digits of the content hash of the definition's
// canonical JSON (compact, object members in byte order).
std::expected<std::string, CommandError> definition_fingerprint(const std::filesystem::path& file);

struct StoreIdentityInput {
  std::filesystem::path source;
  std::filesystem::path target;
  PathMap source_path_map;  // ordered
};

struct StoreIdentity {
  std::string source_def_hash;
  std::string target_def_hash;
  // "directory {path}" for RocksDB, "sqlite {path}" for SQLite, none otherwise.
  std::optional<std::string> source_location;
};

std::expected<StoreIdentity, CommandError> store_identity(const StoreIdentityInput& input);

}  // namespace migrate::stores
