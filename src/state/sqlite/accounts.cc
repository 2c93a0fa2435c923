// Accounts and their cursors: one row per account the migration touched,
// one row per (account, collection, cursor mode) resume position.
#include <limits>

#include "state/sqlite/state_db.h"

namespace state::sqlite {
namespace {

constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();

constexpr std::string_view kAccountColumns =
    "SELECT account_id, phase, checkpoint, full_target, attempts, last_error, updated_at, synced, full_run FROM "
    "account";

Result<AccountRow> read_account(const Statement& s) {
  AccountRow row;
  TW_TRY(int64_t id, s.column_int_in(0, 0, kU32Max));
  row.account_id = static_cast<uint32_t>(id);
  TW_TRY(row.phase, s.column_enum<AccountPhase>(1));
  TW_TRY(row.checkpoint, s.column_opt_int64(2));
  TW_TRY(row.full_target, s.column_opt_int64(3));
  TW_TRY(std::optional<int64_t> attempts, s.column_opt_int_in(4, 0, kU32Max));
  row.attempts = static_cast<uint32_t>(attempts.value_or(0));
  TW_TRY(row.last_error, s.column_opt_text(5));
  TW_TRY(std::optional<int64_t> updated, s.column_opt_int64(6));
  row.updated_at = updated.value_or(0);
  TW_TRY(int64_t synced, s.column_int_in(7, 0, kU32Max));
  row.synced = static_cast<model::CategorySet>(synced & 0xFFFF);
  TW_TRY(row.full_run, s.column_opt_int64(8));
  return row;
}

Result<std::vector<AccountRow>> read_accounts(Statement& s) {
  std::vector<AccountRow> rows;
  while (true) {
    TW_TRY(bool more, s.step());
    if (!more) return rows;
    TW_TRY(AccountRow row, read_account(s));
    rows.push_back(std::move(row));
  }
}

Result<void> run_statement(Connection& c, std::string_view sql, std::initializer_list<Param> params) {
  TW_TRY(Statement s, c.prepare(sql));
  TW_CHECK(s.bind_all(params));
  return s.run();
}

Result<void> apply_change(Connection& c, const AccountChange& change) {
  const int64_t account = change.account_id;
  const int64_t now = now_seconds();
  return std::visit(
      [&](const auto& shape) -> Result<void> {
        using T = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<T, AccountChange::FullStarted>) {
          return run_statement(
              c,
              "INSERT INTO account (account_id, phase, checkpoint, full_target, attempts, updated_at, full_run)\n"
              "VALUES (?1, ?2, NULL, ?3, 0, ?4, ?5)\n"
              "ON CONFLICT (account_id) DO UPDATE SET phase = excluded.phase, checkpoint = NULL,\n"
              "full_target = excluded.full_target, updated_at = excluded.updated_at, synced = 0,\n"
              "full_run = excluded.full_run",
              {account, stored_name(AccountPhase::Containers), shape.full_target, now, shape.full_run});
        } else if constexpr (std::is_same_v<T, AccountChange::Phase>) {
          return run_statement(c,
                               "INSERT INTO account (account_id, phase, attempts, updated_at) VALUES (?1, ?2, 0, ?3)\n"
                               "ON CONFLICT (account_id) DO UPDATE SET phase = excluded.phase,\n"
                               "updated_at = excluded.updated_at",
                               {account, stored_name(shape.phase), now});
        } else if constexpr (std::is_same_v<T, AccountChange::Synced>) {
          TW_CHECK(run_statement(
              c,
              "INSERT INTO account (account_id, phase, checkpoint, full_target, attempts, last_error, updated_at, "
              "synced)\n"
              "VALUES (?1, ?2, ?3, NULL, 0, NULL, ?4, ?5)\n"
              "ON CONFLICT (account_id) DO UPDATE SET phase = excluded.phase,\n"
              "checkpoint = excluded.checkpoint, full_target = NULL, attempts = 0,\n"
              "last_error = NULL, updated_at = excluded.updated_at, synced = excluded.synced",
              {account, stored_name(AccountPhase::Done), shape.checkpoint, now, static_cast<int64_t>(shape.synced)}));
          return run_statement(c, "DELETE FROM cursor WHERE account_id = ?1 AND mode IN (?2, ?3, ?4, ?5)",
                               {account, stored_name(CursorMode::Full), stored_name(CursorMode::Pending),
                                stored_name(CursorMode::Finalized), stored_name(CursorMode::Started)});
        } else if constexpr (std::is_same_v<T, AccountChange::Failed>) {
          return run_statement(c,
                               "INSERT INTO account (account_id, phase, attempts, last_error, updated_at)\n"
                               "VALUES (?1, ?2, 1, ?3, ?4)\n"
                               "ON CONFLICT (account_id) DO UPDATE SET phase = excluded.phase,\n"
                               "attempts = COALESCE(attempts, 0) + 1, last_error = excluded.last_error,\n"
                               "updated_at = excluded.updated_at",
                               {account, stored_name(AccountPhase::Error), std::string_view(shape.message), now});
        } else if constexpr (std::is_same_v<T, AccountChange::Wiped>) {
          // A wiped account starts over from nothing, so its collection
          // cursors go too: a later full copy must not skip what they covered.
          TW_CHECK(run_statement(c, "DELETE FROM cursor WHERE account_id = ?1", {account}));
          return run_statement(
              c,
              "INSERT INTO account (account_id, phase, attempts, updated_at, full_run) VALUES (?1, ?2, 0, ?3, ?4)\n"
              "ON CONFLICT (account_id) DO UPDATE SET phase = excluded.phase, checkpoint = NULL,\n"
              "full_target = NULL, updated_at = excluded.updated_at, synced = 0,\n"
              "full_run = excluded.full_run",
              {account, stored_name(AccountPhase::Wiped), now, shape.full_run});
        } else {
          TW_CHECK(run_statement(c, "DELETE FROM account WHERE account_id = ?1", {account}));
          return run_statement(c, "DELETE FROM cursor WHERE account_id = ?1", {account});
        }
      },
      change.shape);
}

}  // namespace

Reply<void> StateDb::save_cursor(uint32_t account_id, uint8_t collection, CursorMode mode, int64_t last_id) const {
  return submit<void>([=](Connection& c) {
    return run_statement(c,
                         "INSERT INTO cursor (account_id, collection, mode, last_id) VALUES (?1, ?2, ?3, ?4)\n"
                         "ON CONFLICT (account_id, collection, mode) DO UPDATE SET last_id =\n"
                         "CASE WHEN excluded.mode = 'pending' THEN max(last_id, excluded.last_id) ELSE "
                         "excluded.last_id END",
                         {static_cast<int64_t>(account_id), static_cast<int64_t>(collection), stored_name(mode),
                          last_id});
  });
}

Reply<std::vector<CursorRow>> StateDb::cursors(uint32_t account_id) const {
  return submit<std::vector<CursorRow>>([=](Connection& c) -> Result<std::vector<CursorRow>> {
    TW_TRY(Statement s,
                 c.prepare("SELECT collection, mode, last_id FROM cursor WHERE account_id = ?1 ORDER BY collection, mode"));
    TW_CHECK(s.bind_all({static_cast<int64_t>(account_id)}));
    std::vector<CursorRow> rows;
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) return rows;
      CursorRow row;
      TW_TRY(int64_t collection, s.column_int_in(0, 0, 255));
      row.collection = static_cast<uint8_t>(collection);
      TW_TRY(row.mode, s.column_enum<CursorMode>(1));
      TW_TRY(row.last_id, s.column_int64(2));
      rows.push_back(row);
    }
  });
}

Reply<void> StateDb::set_account_phase(AccountChange change) const {
  return submit<void>([change = std::move(change)](Connection& c) { return apply_change(c, change); });
}

Reply<std::vector<std::pair<AccountPhase, int64_t>>> StateDb::count_accounts_by_phase() const {
  using Counts = std::vector<std::pair<AccountPhase, int64_t>>;
  return submit<Counts>([](Connection& c) -> Result<Counts> {
    TW_TRY(Statement s, c.prepare("SELECT phase, COUNT(*) FROM account GROUP BY phase ORDER BY phase"));
    Counts out;
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) return out;
      TW_TRY(AccountPhase phase, s.column_enum<AccountPhase>(0));
      TW_TRY(int64_t n, s.column_int64(1));
      out.emplace_back(phase, n);
    }
  });
}

Reply<std::vector<AccountRow>> StateDb::accounts_in_phase() const {
  return submit<std::vector<AccountRow>>([](Connection& c) -> Result<std::vector<AccountRow>> {
    TW_TRY(Statement s, c.prepare(std::string(kAccountColumns) + " WHERE phase = ?1 ORDER BY account_id LIMIT ?2"));
    TW_CHECK(s.bind_all({stored_name(AccountPhase::Error), int64_t{20}}));
    return read_accounts(s);
  });
}

Reply<std::vector<AccountRow>> StateDb::accounts() const {
  return submit<std::vector<AccountRow>>([](Connection& c) -> Result<std::vector<AccountRow>> {
    TW_TRY(Statement s, c.prepare(std::string(kAccountColumns) + " ORDER BY account_id"));
    return read_accounts(s);
  });
}

}  // namespace state::sqlite
