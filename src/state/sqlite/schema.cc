#include "state/sqlite/schema.h"

namespace state::sqlite {

const std::string_view SCHEMA = R"(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE TABLE IF NOT EXISTS run (
  id INTEGER PRIMARY KEY, started_at INTEGER, finished_at INTEGER,
  mode TEXT, status TEXT, stats TEXT
);

CREATE TABLE IF NOT EXISTS registry_object (
  object TEXT, id INTEGER, source_hash BLOB, target_hash BLOB, stored_hash BLOB, run_id INTEGER,
  source_json BLOB, status TEXT, singleton INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (object, id)
);

CREATE TABLE IF NOT EXISTS account (
  account_id INTEGER PRIMARY KEY,
  phase TEXT, checkpoint INTEGER, full_target INTEGER,
  attempts INTEGER DEFAULT 0, last_error TEXT, updated_at INTEGER,
  synced INTEGER NOT NULL DEFAULT 0, full_run INTEGER
);

CREATE TABLE IF NOT EXISTS cursor (
  account_id INTEGER, collection INTEGER, mode TEXT, last_id INTEGER,
  PRIMARY KEY (account_id, collection, mode)
);

CREATE TABLE IF NOT EXISTS blob (
  hash BLOB PRIMARY KEY, size INTEGER, run_id INTEGER
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS global_cursor (name TEXT PRIMARY KEY, value BLOB);

CREATE TABLE IF NOT EXISTS global_record (
  kind INTEGER, id INTEGER, generation INTEGER,
  PRIMARY KEY (kind, id)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS registry_fallback (
  object TEXT, id INTEGER, singleton INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (object, id, singleton)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS telemetry_seen (
  kind INTEGER, id INTEGER,
  PRIMARY KEY (kind, id)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS registry_pending (
  object TEXT, id INTEGER, singleton INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (object, id, singleton)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS report (
  id INTEGER PRIMARY KEY, run_id INTEGER, severity TEXT, category TEXT,
  account_id INTEGER, object TEXT, object_id INTEGER, message TEXT, explains TEXT
);

CREATE INDEX IF NOT EXISTS report_run ON report (run_id);
CREATE INDEX IF NOT EXISTS report_account ON report (account_id);
CREATE INDEX IF NOT EXISTS account_phase ON account (phase);
CREATE INDEX IF NOT EXISTS report_error ON report (account_id, object, object_id) WHERE severity = 'error';
CREATE INDEX IF NOT EXISTS report_account_error ON report (category, run_id) WHERE severity = 'error' AND object IS NULL;
DROP INDEX IF EXISTS report_subject;
CREATE INDEX IF NOT EXISTS report_subject_account ON report (run_id, object, object_id, account_id) WHERE object IS NOT NULL;

)";

}  // namespace state::sqlite
