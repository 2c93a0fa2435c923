// Opening a version 0.16 source: the store definition file (one DataStore
// JSON value), the data store it describes (read-only wherever the back end
// allows it), and the schema version the store records:
//
//   "u" 0x00 -> u32be   the schema version of a version 1 store
//   "p" 0x00 -> u32be   the schema version of a version 0.16 store
//
// A store recording both counts as a version 1 store. Errors are message
// texts; the callers add their context. Nothing here writes to the store.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "v016/registry/schema/store.h"
#include "v016/store/store.h"

namespace source_v016 {

// A --path-map rule set: a path text in, the path text to use out.
using PathMap = std::function<std::string(const std::string&)>;

struct SourceConfig {
  v016::registry::schema::DataStore data_store;
  // How old the open stores of a RocksDB source may grow before they are
  // opened again; always 30 s, never read from the file.
  std::chrono::nanoseconds reopen_interval = std::chrono::seconds(30);
  // Empty when read; the opening commands put in their --path-map rules.
  PathMap path_map;
};

// The layout a store records, in this order of variants.
struct SchemaVersion {
  enum class Kind : uint8_t { V016 = 0, V1 = 1, Missing = 2 };
  Kind kind = Kind::Missing;
  uint32_t version = 0;  // V016 and V1 only

  static SchemaVersion v016(uint32_t v) { return {Kind::V016, v}; }
  static SchemaVersion v1(uint32_t v) { return {Kind::V1, v}; }
  static SchemaVersion missing() { return {}; }
  friend bool operator==(const SchemaVersion&, const SchemaVersion&) = default;
};

// The version 0.16 schema version this build reads.
inline constexpr uint32_t kReadableSchemaVersion = 6;

// Reads the definition file afresh. Errors: "cannot read {path}: {os error}",
// "cannot parse {path}: {JSON reader error}", "invalid store definition
// {path}: {finding}; ..." (a required field missing or empty).
std::expected<SourceConfig, std::string> read_store_definition(const std::string& path);

// The definition with its file paths (RocksDB and SQLite path, FoundationDB
// cluster file) passed through `map`; the others copied unchanged.
v016::registry::schema::DataStore remap_store_paths(v016::registry::schema::DataStore definition,
                                                    const PathMap& map);

// Opens the data store: RocksDB read-only (not yet available), SQLite
// read-only (immutable when no "-wal" file lies beside it), the others
// through the read-write build. Errors are the back end's texts unchanged.
std::expected<v016::store::Store, std::string> open_data_store(v016::registry::schema::DataStore definition);

// "u" first (a found version ends the read), then "p". Errors: "cannot read
// the schema version: {store error}", a stored value of another length than
// 4 bytes included.
std::expected<SchemaVersion, std::string> read_schema_version(const v016::store::Store& store);
std::expected<std::optional<uint32_t>, std::string> read_schema_key(const v016::store::Store& store,
                                                                   uint8_t subspace);

}  // namespace source_v016
