// Bringing up the registry handle of a version 1 server: node settings from
// the environment, the local registry file, and the data store it names, or
// bootstrap mode on an empty in-memory store with a temporary administrator
// when the file does not exist.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "v1/registry/object.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {

// A callback that rewrites a path-valued setting.
using PathMap = Registry::PathMap;

// Reads an environment variable; nothing when unset or not valid UTF-8.
using EnvReader = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> process_env(std::string_view name);

// The node settings the environment gives (TARNWICK_HOSTNAME,
// TARNWICK_RECOVERY_MODE, TARNWICK_UPDATE_ROLE_PERMISSIONS,
// TARNWICK_RECOVERY_ADMIN, TARNWICK_ROLE, TARNWICK_PUSH_SHARD,
// TARNWICK_PUBLIC_URL, TARNWICK_HTTPS_PORT, read in this order), with
// `system_hostname` used when TARNWICK_HOSTNAME is unset or empty.
Registry::Settings settings_from_env(const EnvReader& env, std::string_view system_hostname);

// A flag value: "1" or "true" in any ASCII case.
bool env_flag(std::optional<std::string_view> value);

// Decimal digits with an optional leading "+", at most `max`; nothing else.
std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max);

// 16 characters drawn uniformly from A-Z, a-z, 0-9 by a secure generator.
std::string temporary_password();

// The local registry file at `path` (see Registry::get_local).
std::expected<std::optional<v1::registry::Object>, std::string> read_local_data_store(const std::string& path);

// Opens, for reading and writing (open_data_store), the data store the
// DataStore settings object of the local registry file describes.
std::expected<Store, std::string> open_local_data_store(const v1::registry::Object& settings);

// Creates the per-subspace tables where the store's back end needs them
// (SQLite, PostgreSQL: on the primary of a read-replica store); a second
// call changes nothing.
Result<void> create_tables(const Store& store);

// The registry handle over the store the local registry file at
// `local_path` names; in bootstrap mode (no file) an in-memory store, with
// recovery mode on and, unless TARNWICK_RECOVERY_ADMIN gives one, a
// temporary "admin" credential announced by a banner on standard error.
// A found definition has its file-system locations passed through
// `path_map` when one is given (map_paths.h), is opened, and gets its
// tables: a failure there is "Failed to create tables: <store error>".
std::expected<Registry, std::string> build_registry(const std::string& local_path,
                                                    const std::optional<PathMap>& path_map,
                                                    const EnvReader& env = process_env);

}  // namespace v1::store::registry

// The store keeps its names for building the registry handle, so callers need not name the folder.
namespace v1::store {
using registry::PathMap;
using registry::EnvReader;
using registry::process_env;
using registry::settings_from_env;
using registry::env_flag;
using registry::parse_unsigned;
using registry::temporary_password;
using registry::read_local_data_store;
using registry::open_local_data_store;
using registry::create_tables;
using registry::build_registry;
}  // namespace v1::store
