// Opening the version 0.16 data store that one DataStore definition
// describes, for reading and writing. The one place that decides which back
// end a definition opens and with which settings.
//
// Only the SQLite back end exists so far: RocksDB, PostgreSQL and MySQL
// definitions fail with a text naming the missing back end, and FoundationDB
// is never compiled in. Errors are the failing open's text, unchanged.
//
// Thread-safe: the openings share no state.
#pragma once

#include <expected>
#include <string>

#include "v016/registry/schema/store.h"
#include "v016/store/sqlite/settings.h"
#include "v016/store/store.h"

namespace v016::store::open {

// The error text of a FoundationDB definition.
inline constexpr const char* kFoundationDbRefused = "Binary was not compiled with the selected data store backend";

// "the {name} data store back end is not yet available".
std::string missing_back_end(std::string_view name);

// Opens the store `settings` describes for reading and writing; a missing
// SQLite file is created (its tables are not).
std::expected<Store, std::string> build_data_store(v016::registry::schema::DataStore settings);

// The SQLite back end's settings of an `Sqlite` definition.
sqlite::SqliteSettings sqlite_settings(const v016::registry::schema::SqliteStore& settings);

}  // namespace v016::store::open
