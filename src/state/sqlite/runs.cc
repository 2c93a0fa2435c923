// Runs and meta keys: the run table records every command that moves or
// compares data; the meta table holds single facts about the directory.
#include "state/sqlite/state_db.h"

namespace state::sqlite {
namespace {

constexpr std::string_view kRunColumns = "SELECT id, started_at, finished_at, mode, status, stats FROM run";

Result<RunRow> read_run(const Statement& s) {
  RunRow row;
  TW_TRY(row.id, s.column_int64(0));
  TW_TRY(row.started_at, s.column_int64(1));
  TW_TRY(row.finished_at, s.column_opt_int64(2));
  TW_TRY(row.mode, s.column_enum<RunMode>(3));
  TW_TRY(row.status, s.column_enum<RunStatus>(4));
  TW_TRY(row.stats, s.column_opt_text(5));
  return row;
}

Result<std::vector<RunRow>> read_runs(Statement& s) {
  std::vector<RunRow> rows;
  while (true) {
    TW_TRY(bool more, s.step());
    if (!more) return rows;
    TW_TRY(RunRow row, read_run(s));
    rows.push_back(std::move(row));
  }
}

Result<StartedRun> start_run(Connection& c, RunMode mode) {
  StartedRun out;
  {
    TW_TRY(Statement s, c.prepare("UPDATE run SET status = ?1 WHERE status = ?2 RETURNING id"));
    TW_CHECK(s.bind_all({stored_name(RunStatus::Interrupted), stored_name(RunStatus::Running)}));
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) break;
      TW_TRY(int64_t id, s.column_int64(0));
      out.interrupted.push_back(id);
    }
  }
  TW_TRY(Statement s, c.prepare("INSERT INTO run (started_at, mode, status) VALUES (?1, ?2, ?3)"));
  TW_CHECK(s.bind_all({now_seconds(), stored_name(mode), stored_name(RunStatus::Running)}));
  TW_CHECK(s.run());
  out.run_id = c.last_insert_rowid();
  return out;
}

}  // namespace

Reply<StartedRun> StateDb::start_run(RunMode mode) const {
  return submit<StartedRun>([mode](Connection& c) { return sqlite::start_run(c, mode); });
}

Reply<void> StateDb::finish_run(int64_t run_id, RunStatus status, std::string stats) const {
  return submit<void>([=, stats = std::move(stats)](Connection& c) -> Result<void> {
    TW_TRY(Statement s, c.prepare("UPDATE run SET finished_at = ?1, status = ?2, stats = ?3 WHERE id = ?4"));
    TW_CHECK(s.bind_all({now_seconds(), stored_name(status), std::string_view(stats), run_id}));
    return s.run();
  });
}

Reply<std::optional<RunRow>> StateDb::previous_run(int64_t run_id) const {
  return submit<std::optional<RunRow>>([=](Connection& c) -> Result<std::optional<RunRow>> {
    TW_TRY(Statement s,
                 c.prepare(std::string(kRunColumns) + " WHERE mode != ?1 AND id < ?2 ORDER BY id DESC LIMIT 1"));
    TW_CHECK(s.bind_all({stored_name(RunMode::Verify), run_id}));
    TW_TRY(bool row, s.step());
    if (!row) return std::nullopt;
    TW_TRY(RunRow r, read_run(s));
    return r;
  });
}

Reply<std::vector<RunRow>> StateDb::recent_runs(uint32_t limit) const {
  return submit<std::vector<RunRow>>([=](Connection& c) -> Result<std::vector<RunRow>> {
    TW_TRY(Statement s, c.prepare(std::string(kRunColumns) + " ORDER BY id DESC LIMIT ?1"));
    TW_CHECK(s.bind_all({static_cast<int64_t>(limit)}));
    return read_runs(s);
  });
}

Reply<std::optional<std::string>> StateDb::meta(MetaKey key) const {
  return submit<std::optional<std::string>>([=](Connection& c) -> Result<std::optional<std::string>> {
    TW_TRY(Statement s, c.prepare("SELECT value FROM meta WHERE key = ?1"));
    TW_CHECK(s.bind_all({stored_name(key)}));
    TW_TRY(bool row, s.step());
    if (!row) return std::nullopt;
    TW_TRY(std::string value, s.column_text(0));
    return value;
  });
}

Reply<void> StateDb::set_meta(MetaKey key, std::string value) const {
  return submit<void>([=, value = std::move(value)](Connection& c) -> Result<void> {
    TW_TRY(Statement s, c.prepare("INSERT INTO meta (key, value) VALUES (?1, ?2)\n"
                                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
    TW_CHECK(s.bind_all({stored_name(key), std::string_view(value)}));
    return s.run();
  });
}

Reply<void> StateDb::delete_meta() const {
  return submit<void>([](Connection& c) -> Result<void> {
    TW_TRY(Statement s, c.prepare("DELETE FROM meta WHERE key = ?1"));
    TW_CHECK(s.bind_all({stored_name(MetaKey::FinalDone)}));
    return s.run();
  });
}

}  // namespace state::sqlite
