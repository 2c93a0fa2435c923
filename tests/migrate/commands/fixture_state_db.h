// A small state database written through the state database's own
// operations, for the tests of the status and report commands. Times the
// operations take from the clock are then fixed with plain SQL so that the
// expected output can be written out in full.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "state/sqlite/state_db.h"

namespace migrate::commands::testing {

// Runs raw SQL through the writer; the error text, or empty.
inline std::string exec_sql(const state::sqlite::StateDb& db, std::string sql) {
  auto r = db.submit<void>([sql = std::move(sql)](state::sqlite::Connection& c) { return c.exec(sql); }).await_reply();
  return r ? std::string() : r.error().to_string();
}

// Writes the fixture into `dir` (created when missing):
//   meta      tool_version 1.0.8, edition enterprise, created_at 1700000000,
//             source_store abc (no final_done)
//   runs      #1 incremental ok 1700000000..1700000100, stats
//             {"emails_written":12,"objects_written":0}
//             #2 final interrupted from 1700000200, stats with zeros only
//   accounts  1 and 2 done, 9 pending, 7 error ("bad \"x\"\nline", 1 attempt),
//             3 error (no message); updated_at 1700000050
//   reports   #1 run 1 error failed account 7 email 12 "could not copy"
//             #2 run 2 warning truncated, no account/object/id,
//                "cut, \"short\"\nhere"
//             #3 run 2 info changed account 3 Task (no id) "status rewritten"
// Returns the first error's text, or empty.
inline std::string write_fixture_state(const std::filesystem::path& dir) {
  using namespace state;
  auto opened = sqlite::StateDb::open(dir, sqlite::OpenMode::Create);
  if (!opened) return opened.error().to_string();
  auto& db = *opened;
  auto fail = [](const StateError& e) { return e.to_string(); };
  for (auto [key, value] : std::vector<std::pair<MetaKey, std::string>>{{MetaKey::ToolVersion, "1.0.8"},
                                                                          {MetaKey::Edition, "enterprise"},
                                                                          {MetaKey::CreatedAt, "1700000000"},
                                                                          {MetaKey::SourceStore, "abc"}}) {
    if (auto r = db.set_meta(key, value).await_reply(); !r) return fail(r.error());
  }
  auto run1 = db.start_run(RunMode::Incremental).await_reply();
  if (!run1) return fail(run1.error());
  if (auto r = db.finish_run(run1->run_id, RunStatus::Ok, R"({"objects_written":0,"emails_written":12})").await_reply();
      !r) {
    return fail(r.error());
  }
  auto run2 = db.start_run(RunMode::Final).await_reply();
  if (!run2) return fail(run2.error());
  if (auto r = db.finish_run(run2->run_id, RunStatus::Interrupted, R"({"a":0,"b":0})").await_reply(); !r) {
    return fail(r.error());
  }
  const std::vector<AccountChange> changes = {
      {1, AccountChange::Phase{AccountPhase::Done}},   {2, AccountChange::Phase{AccountPhase::Done}},
      {9, AccountChange::Phase{AccountPhase::Pending}}, {7, AccountChange::Failed{"bad \"x\"\nline"}},
      {3, AccountChange::Phase{AccountPhase::Error}},
  };
  for (const auto& change : changes) {
    if (auto r = db.set_account_phase(change).await_reply(); !r) return fail(r.error());
  }
  std::vector<ReportRow> rows(3);
  rows[0] = {std::nullopt, run1->run_id, Severity::Error, "failed", 7u, "email", 12, "could not copy", std::nullopt};
  rows[1] = {std::nullopt, run2->run_id, Severity::Warning, "truncated", std::nullopt, std::nullopt, std::nullopt,
             "cut, \"short\"\nhere", std::nullopt};
  rows[2] = {std::nullopt, run2->run_id, Severity::Info, "changed", 3u, "Task", std::nullopt, "status rewritten",
             std::nullopt};
  if (auto r = db.insert_reports(rows).await_reply(); !r) return fail(r.error());
  for (const char* sql : {"UPDATE run SET started_at = 1700000000, finished_at = 1700000100 WHERE id = 1",
                          "UPDATE run SET started_at = 1700000200, finished_at = NULL WHERE id = 2",
                          "UPDATE account SET updated_at = 1700000050"}) {
    if (auto e = exec_sql(db, sql); !e.empty()) return e;
  }
  db.close();
  return {};
}

}  // namespace migrate::commands::testing
