// The schema of the state database: the script that creates (or completes)
// every table and index, run as one batch, and its version, kept in SQLite's
// user_version header field.
//
//   meta             key TEXT PK, value TEXT               single facts (MetaKey)
//   run              id PK, started_at, finished_at, mode, status, stats
//   registry_object  (object, id) PK, digests, run_id, source_json, status, singleton
//   account          account_id PK, phase, checkpoint, full_target, attempts,
//                    last_error, updated_at, synced, full_run
//   cursor           (account_id, collection, mode) PK, last_id
//   blob             hash PK, size, run_id                  (created, never used)
//   global_cursor    name TEXT PK, value BLOB
//   global_record    (kind, id) PK, generation
//   registry_fallback, registry_pending   (object, id, singleton) PK
//   telemetry_seen   (kind, id) PK
//   report           id PK, run_id, severity, category, account_id, object,
//                    object_id, message, explains
//
// Every statement carries IF [NOT] EXISTS so the script can run again on a
// database that already has the schema: it adds what is missing and drops
// the superseded index report_subject.
#pragma once

#include <cstdint>
#include <string_view>

namespace state::sqlite {

inline constexpr int64_t SCHEMA_VERSION = 4;

extern const std::string_view SCHEMA;

}  // namespace state::sqlite
