// Progress of the global data copy: named cursors, records of the global
// items written to the target (stamped with a generation), and marks of the
// telemetry already copied.
#include <fmt/format.h>

#include "state/sqlite/state_db.h"

namespace state::sqlite {
namespace {

int64_t as_signed(uint64_t v) { return static_cast<int64_t>(v); }

Result<void> run_per_key(Connection& c, std::string_view sql, const std::vector<GlobalRecordKey>& keys,
                         std::optional<int64_t> generation) {
  if (keys.empty()) return {};
  TW_TRY(Statement s, c.prepare(sql));
  for (const auto& key : keys) {
    auto kind = static_cast<int64_t>(key.kind);
    if (generation) {
      TW_CHECK(s.bind_all({kind, as_signed(key.id), *generation}));
    } else {
      TW_CHECK(s.bind_all({kind, as_signed(key.id)}));
    }
    TW_CHECK(s.run());
    s.reset();
  }
  return {};
}

Result<std::vector<GlobalRecordKey>> stale(Connection& c, GlobalRecordCategory category, int64_t generation,
                                           const std::optional<GlobalRecordKey>& start, uint32_t limit) {
  int64_t lo, hi;
  switch (category) {
    case GlobalRecordCategory::QueuedMessages:
      lo = hi = 0;
      break;
    case GlobalRecordCategory::Reports:
      lo = 1;
      hi = 2;
      break;
    case GlobalRecordCategory::Tasks:
      lo = hi = 3;
      break;
    default:
      return std::vector<GlobalRecordKey>{};
  }
  std::optional<Statement> prepared;
  if (start) {
    TW_TRY(Statement s, c.prepare("SELECT kind, id FROM global_record\n"
                                        "WHERE kind BETWEEN ?1 AND ?2 AND generation < ?3 AND (kind, id) > (?4, ?5)\n"
                                        "ORDER BY kind, id LIMIT ?6"));
    TW_CHECK(s.bind_all({lo, hi, generation, static_cast<int64_t>(start->kind), as_signed(start->id),
                               static_cast<int64_t>(limit)}));
    prepared.emplace(std::move(s));
  } else {
    TW_TRY(Statement s, c.prepare("SELECT kind, id FROM global_record\n"
                                        "WHERE kind BETWEEN ?1 AND ?2 AND generation < ?3\n"
                                        "ORDER BY kind, id LIMIT ?4"));
    TW_CHECK(s.bind_all({lo, hi, generation, static_cast<int64_t>(limit)}));
    prepared.emplace(std::move(s));
  }
  Statement& s = *prepared;
  std::vector<GlobalRecordKey> out;
  while (true) {
    TW_TRY(bool more, s.step());
    if (!more) return out;
    TW_TRY(int64_t kind, s.column_int64(0));
    if (kind < 0 || kind > 3) {
      return std::unexpected(s.conversion_error(0, fmt::format("invalid global record kind {}", kind)));
    }
    TW_TRY(int64_t id, s.column_int64(1));
    out.push_back(GlobalRecordKey{static_cast<GlobalRecordKey::Kind>(kind), static_cast<uint64_t>(id)});
  }
}

Result<void> prune(Connection& c, TelemetryKind kind, uint64_t window) {
  std::optional<int64_t> largest;
  {
    TW_TRY(Statement s, c.prepare("SELECT MAX(id) FROM telemetry_seen WHERE kind = ?1"));
    TW_CHECK(s.bind_all({static_cast<int64_t>(kind)}));
    TW_CHECK(s.step());
    TW_TRY(largest, s.column_opt_int64(0));
  }
  if (!largest) return {};
  auto top = static_cast<uint64_t>(*largest);
  if (top < window) return {};
  TW_TRY(Statement s, c.prepare("DELETE FROM telemetry_seen WHERE kind = ?1 AND id < ?2"));
  TW_CHECK(s.bind_all({static_cast<int64_t>(kind), as_signed(top - window)}));
  return s.run();
}

}  // namespace

Reply<std::optional<std::vector<uint8_t>>> StateDb::global_cursor(std::string name) const {
  using Out = std::optional<std::vector<uint8_t>>;
  return submit<Out>([name = std::move(name)](Connection& c) -> Result<Out> {
    TW_TRY(Statement s, c.prepare("SELECT value FROM global_cursor WHERE name = ?1"));
    TW_CHECK(s.bind_all({std::string_view(name)}));
    TW_TRY(bool row, s.step());
    if (!row) return std::nullopt;
    TW_TRY(std::vector<uint8_t> value, s.column_blob(0));
    return value;
  });
}

Reply<void> StateDb::set_global_cursor(std::string name, std::vector<uint8_t> value) const {
  return submit<void>([name = std::move(name), value = std::move(value)](Connection& c) -> Result<void> {
    TW_TRY(Statement s, c.prepare("INSERT INTO global_cursor (name, value) VALUES (?1, ?2)\n"
                                        "ON CONFLICT (name) DO UPDATE SET value = excluded.value"));
    TW_CHECK(s.bind_all({std::string_view(name), Blob{value}}));
    return s.run();
  });
}

Reply<void> StateDb::upsert_global_record(int64_t generation, std::vector<GlobalRecordKey> keys) const {
  return submit<void>([generation, keys = std::move(keys)](Connection& c) {
    return run_per_key(c,
                       "INSERT INTO global_record (kind, id, generation) VALUES (?1, ?2, ?3)\n"
                       "ON CONFLICT (kind, id) DO UPDATE SET generation = excluded.generation",
                       keys, generation);
  });
}

Reply<void> StateDb::delete_global_record(std::vector<GlobalRecordKey> keys) const {
  return submit<void>([keys = std::move(keys)](Connection& c) {
    return run_per_key(c, "DELETE FROM global_record WHERE kind = ?1 AND id = ?2", keys, std::nullopt);
  });
}

Reply<std::vector<GlobalRecordKey>> StateDb::stale_global_records(GlobalRecordCategory category, int64_t generation,
                                                                  std::optional<GlobalRecordKey> start_after,
                                                                  uint32_t limit) const {
  return submit<std::vector<GlobalRecordKey>>(
      [=](Connection& c) { return stale(c, category, generation, start_after, limit); });
}

Reply<std::vector<bool>> StateDb::telemetry_seen(std::vector<TelemetryMark> marks) const {
  return submit<std::vector<bool>>([marks = std::move(marks)](Connection& c) -> Result<std::vector<bool>> {
    std::vector<bool> out;
    if (marks.empty()) return out;
    TW_TRY(Statement s, c.prepare("SELECT 1 FROM telemetry_seen WHERE kind = ?1 AND id = ?2"));
    for (const auto& m : marks) {
      TW_CHECK(s.bind_all({static_cast<int64_t>(m.kind), as_signed(m.id)}));
      TW_TRY(bool row, s.step());
      out.push_back(row);
      s.reset();
    }
    return out;
  });
}

Reply<void> StateDb::mark_telemetry_seen(std::vector<TelemetryMark> marks) const {
  return submit<void>([marks = std::move(marks)](Connection& c) -> Result<void> {
    if (marks.empty()) return {};
    TW_TRY(Statement s, c.prepare("INSERT OR IGNORE INTO telemetry_seen (kind, id) VALUES (?1, ?2)"));
    for (const auto& m : marks) {
      TW_CHECK(s.bind_all({static_cast<int64_t>(m.kind), as_signed(m.id)}));
      TW_CHECK(s.run());
      s.reset();
    }
    return {};
  });
}

Reply<void> StateDb::prune_telemetry_seen(TelemetryKind kind, uint64_t window) const {
  return submit<void>([=](Connection& c) { return prune(c, kind, window); });
}

}  // namespace state::sqlite
