// Opening the state database file "state.sqlite" of a state directory: the
// connection settings, the schema version rules and the read-only fallback
// to SQLite's immutable mode. StateDb::open builds on these and then hands
// the connection to its writer thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "state/sqlite/connection.h"
#include "state/sqlite/result.h"

namespace state::sqlite {

enum class OpenMode : uint8_t {
  // Read-write; the directory (0700) and the file (0600) are created when missing.
  Create,
  // Read-only; never creates or writes anything. Falls back to immutable mode.
  ReadOnly,
};

inline constexpr std::string_view DATABASE_FILE = "state.sqlite";

// Opens and checks the connection of the state database in `dir`:
//   Create:   creates what is missing, sets the pragmas (WAL, synchronous
//             FULL, busy time-out 30000 ms, foreign keys off), applies the
//             version rules and runs the schema script.
//   ReadOnly: requires "state.sqlite" to be a regular file (else NotFound),
//             sets query_only and accepts schema version 4 only. Opened
//             for writing where the file allows it, so that the last
//             connection to close removes the "-wal" and "-shm" files.
Result<Connection> open_connection(const std::filesystem::path& dir, OpenMode mode);

// "PRAGMA user_version"; a value above SCHEMA_VERSION is the InvalidData
// error "state schema version {} is newer than supported {}".
Result<int64_t> read_user_version(Connection& conn);
// Number of tables in sqlite_master.
Result<int64_t> count_tables(Connection& conn);
// Writes SCHEMA_VERSION into user_version.
Result<void> set_user_version(Connection& conn);
// The preparation of a read-only connection: query_only, a read of the
// schema, and the version check ("state schema version {} differs from {}").
Result<void> prepare_read_only(Connection& conn);

// The URI of the immutable read-only fallback: "file:" + the path with "#",
// "%" and "?" escaped as "%23", "%25" and "%3f" (invalid UTF-8 replaced by
// U+FFFD) + "?immutable=1".
std::string immutable_uri(const std::filesystem::path& db_path);

// Creates `dir` with every missing parent, permission bits 0700, when its
// metadata cannot be read. The error is the operating system's (kind Io).
Result<void> ensure_state_dir(const std::filesystem::path& dir);

}  // namespace state::sqlite
