// Opening the version 1 data store that one DataStore definition describes
// (a store definition file, or a deployment's local registry file).
//
//   open_data_store   reads and writes: the general opening
//   build_data_store  read-only where the back end is embedded (SQLite as
//                     an immutable, query-only database); every other kind
//                     is opened as open_data_store opens it
//
// Both answer the open store or an error message text, and log nothing.
// SQLite and PostgreSQL back ends exist so far (a PostgreSQL opening
// connects to nothing: an unreachable server fails the first operation,
// an unresolvable password secret the opening); RocksDB and MySQL
// definitions fail with a text naming the missing back end, and
// FoundationDB is never compiled in.
//
// Thread-safe: the openings share no state.
#pragma once

#include <expected>
#include <string>

#include "v1/registry/schema/data_store.h"
#include "v1/store/sqlite/settings.h"
#include "v1/store/store.h"

namespace v1::store::open {

// The error text of a FoundationDB definition.
inline constexpr const char* kFoundationDbRefused = "Binary was not compiled with the selected data store backend";

// Opens the store `settings` describes for reading and writing.
std::expected<Store, std::string> open_data_store(v1::registry::schema::DataStore settings);

// Opens the store `settings` describes, read-only where the back end is
// embedded. REQUIRES: an SQLite database exists and was closed cleanly
// (no "-wal" or "-journal" file beside it).
std::expected<Store, std::string> build_data_store(v1::registry::schema::DataStore settings);

// Opens a PostgreSQL store (the data store's, or a blob or search store
// named apart from it): the primary's pool, and the read-replica composite
// when replicas are listed. Connects to nothing; an unresolvable password
// secret fails with the resolver's text.
std::expected<Store, std::string> open_postgres_store(const v1::registry::schema::PostgreSqlStore& settings);

// The SQLite back end's settings of an `Sqlite` definition.
sqlite::SqliteSettings sqlite_settings(const v1::registry::schema::SqliteStore& settings);

}  // namespace v1::store::open

// The store keeps its names for opening a data store, so callers need not name the folder.
namespace v1::store {
using open::kFoundationDbRefused;
using open::open_data_store;
using open::build_data_store;
using open::open_postgres_store;
using open::sqlite_settings;
}  // namespace v1::store
