// Registry object records: what the settings copy saw and wrote for each
// settings object, with a zstd snapshot of its source JSON, plus the pending
// and fallback key sets.
//
// source_json column := zstd frame+      (one frame written: level 3, no
//                                         dictionary, content size recorded,
//                                         no checksum; any number of complete
//                                         frames read, outputs concatenated)
#include <fmt/format.h>

#include "platform/compress/zstd.h"
#include "state/sqlite/state_db.h"

namespace state::sqlite {
namespace {

// Upper bound of one decompressed snapshot.
constexpr std::size_t kMaxSnapshot = std::size_t{256} << 20;

constexpr std::string_view kRowColumns =
    "SELECT object, id, source_hash, target_hash, status, singleton, stored_hash FROM registry_object";

int64_t stored_id(const RegistryKey& key) { return static_cast<int64_t>(key.id.value_or(0)); }
int64_t singleton(const RegistryKey& key) { return key.id ? 0 : 1; }

Result<RegistryKey> read_key(const Statement& s, int object_col, int id_col, int singleton_col) {
  RegistryKey key;
  TW_TRY(key.object, s.column_text(object_col));
  TW_TRY(int64_t id, s.column_int64(id_col));
  TW_TRY(int64_t single, s.column_int64(singleton_col));
  if (single == 0) key.id = static_cast<uint64_t>(id);
  return key;
}

Result<std::optional<ContentHash>> to_hash(const std::optional<std::vector<uint8_t>>& bytes, std::string_view which,
                                           const RegistryKey& key) {
  if (!bytes) return std::optional<ContentHash>{};
  if (bytes->size() != 16) {
    return std::unexpected(StateError::invalid_data(
        which == "source" ? fmt::format("invalid source hash for {}", key.display())
                          : fmt::format("invalid {} hash for {}", which, key.display())));
  }
  ContentHash h{};
  std::copy(bytes->begin(), bytes->end(), h.begin());
  return std::optional<ContentHash>(h);
}

Result<RegistryRow> read_row(const Statement& s) {
  RegistryRow row;
  TW_TRY(row.key, read_key(s, 0, 1, 5));
  TW_TRY(std::vector<uint8_t> source, s.column_blob(2));
  TW_TRY(std::optional<std::vector<uint8_t>> target, s.column_opt_blob(3));
  TW_TRY(row.status, s.column_enum<RegistryStatus>(4));
  TW_TRY(std::optional<std::vector<uint8_t>> stored, s.column_opt_blob(6));
  TW_TRY(std::optional<ContentHash> source_hash, to_hash(source, "source", row.key));
  row.source_hash = *source_hash;
  TW_TRY(row.target_hash, to_hash(target, "target", row.key));
  TW_TRY(row.stored_hash, to_hash(stored, "stored", row.key));
  return row;
}

Result<std::vector<RegistryRow>> read_rows(Statement& s) {
  std::vector<RegistryRow> rows;
  while (true) {
    TW_TRY(bool more, s.step());
    if (!more) return rows;
    TW_TRY(RegistryRow row, read_row(s));
    rows.push_back(std::move(row));
  }
}

Result<std::vector<RegistryKey>> read_keys(Connection& c, std::string_view sql) {
  TW_TRY(Statement s, c.prepare(sql));
  std::vector<RegistryKey> keys;
  while (true) {
    TW_TRY(bool more, s.step());
    if (!more) return keys;
    TW_TRY(RegistryKey key, read_key(s, 0, 1, 2));
    keys.push_back(std::move(key));
  }
}

Result<void> run_per_key_registry(Connection& c, std::string_view sql, const std::vector<RegistryKey>& keys) {
  if (keys.empty()) return {};
  TW_TRY(Statement s, c.prepare(sql));
  for (const auto& key : keys) {
    TW_CHECK(s.bind_all({std::string_view(key.object), stored_id(key), singleton(key)}));
    TW_CHECK(s.run());
    s.reset();
  }
  return {};
}

Result<void> change_set(Connection& c, std::string_view table, const std::vector<RegistryKey>& add,
                        const std::vector<RegistryKey>& remove) {
  TW_CHECK(run_per_key_registry(
      c, fmt::format("INSERT OR IGNORE INTO {} (object, id, singleton) VALUES (?1, ?2, ?3)", table), add));
  return run_per_key_registry(c, fmt::format("DELETE FROM {} WHERE object = ?1 AND id = ?2 AND singleton = ?3", table), remove);
}

Result<void> upsert(Connection& c, int64_t run_id, const std::vector<RegistryUpsert>& rows) {
  if (rows.empty()) return {};
  TW_TRY(Statement s,
               c.prepare("INSERT INTO registry_object (object, id, source_hash, target_hash, run_id, source_json, "
                         "status, singleton, stored_hash)\n"
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)\n"
                         "ON CONFLICT (object, id) DO UPDATE SET source_hash = excluded.source_hash,\n"
                         "target_hash = excluded.target_hash,\n"
                         "stored_hash = CASE WHEN excluded.status = 'error' AND excluded.stored_hash IS NULL\n"
                         "THEN registry_object.stored_hash ELSE excluded.stored_hash END,\n"
                         "run_id = excluded.run_id,\n"
                         "source_json = excluded.source_json, status = excluded.status"));
  auto hash_param = [](const std::optional<ContentHash>& h) -> Param {
    if (!h) return nullptr;
    return Blob{*h};
  };
  for (const auto& row : rows) {
    std::vector<uint8_t> snapshot = platform::compress::zstd_compress(row.source_json, 3);
    TW_CHECK(s.bind_all({std::string_view(row.key.object), stored_id(row.key), Blob{row.source_hash},
                               hash_param(row.target_hash), run_id, Blob{snapshot}, stored_name(row.status),
                               singleton(row.key), hash_param(row.stored_hash)}));
    TW_CHECK(s.run());
    s.reset();
  }
  return {};
}

// The snapshot's JSON: every frame decompressed, outputs joined.
Result<std::vector<uint8_t>> decompress_snapshot(const std::vector<uint8_t>& blob, const RegistryKey& key) {
  auto invalid = [&](std::string_view why) {
    return std::unexpected(StateError::invalid_data(fmt::format("source JSON of {}: {}", key.display(), why)));
  };
  if (blob.empty()) return invalid("incomplete frame");
  auto out = platform::compress::zstd_decompress(blob, kMaxSnapshot);
  if (!out) {
    if (out.error() == "zstd input ends inside a frame" || out.error() == "zstd input holds no frame") {
      return invalid("incomplete frame");
    }
    return invalid(out.error());
  }
  return std::move(*out);
}

}  // namespace

Reply<void> StateDb::upsert_registry_object(int64_t run_id, std::vector<RegistryUpsert> rows) const {
  return submit<void>([run_id, rows = std::move(rows)](Connection& c) { return upsert(c, run_id, rows); });
}

Reply<std::vector<RegistryRow>> StateDb::sample_registry_objects() const {
  return submit<std::vector<RegistryRow>>([](Connection& c) -> Result<std::vector<RegistryRow>> {
    TW_TRY(Statement s, c.prepare(std::string(kRowColumns) +
                                        "\nWHERE status = ?1 AND stored_hash IS NOT NULL AND NOT EXISTS (\n"
                                        "SELECT 1 FROM registry_pending\n"
                                        "WHERE registry_pending.object = registry_object.object\n"
                                        "AND registry_pending.id = registry_object.id\n"
                                        "AND registry_pending.singleton = registry_object.singleton)\n"
                                        "ORDER BY random() LIMIT ?2"));
    TW_CHECK(s.bind_all({stored_name(RegistryStatus::Ok), int64_t{16}}));
    return read_rows(s);
  });
}

Reply<std::vector<RegistryRow>> StateDb::registry_objects_of_kind(std::string object) const {
  return submit<std::vector<RegistryRow>>([object = std::move(object)](Connection& c) -> Result<std::vector<RegistryRow>> {
    TW_TRY(Statement s, c.prepare(std::string(kRowColumns) + " WHERE object = ?1"));
    TW_CHECK(s.bind_all({std::string_view(object)}));
    return read_rows(s);
  });
}

Reply<void> StateDb::delete_registry_object(std::vector<RegistryKey> keys) const {
  return submit<void>([keys = std::move(keys)](Connection& c) -> Result<void> {
    TW_CHECK(
        run_per_key_registry(c, "DELETE FROM registry_object WHERE object = ?1 AND id = ?2 AND singleton = ?3", keys));
    return change_set(c, "registry_fallback", {}, keys);
  });
}

Reply<std::vector<std::string>> StateDb::registry_object_names() const {
  return submit<std::vector<std::string>>([](Connection& c) -> Result<std::vector<std::string>> {
    TW_TRY(Statement s, c.prepare("SELECT DISTINCT object FROM registry_object ORDER BY object"));
    std::vector<std::string> names;
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) return names;
      TW_TRY(std::string name, s.column_text(0));
      names.push_back(std::move(name));
    }
  });
}

Reply<std::optional<std::vector<uint8_t>>> StateDb::registry_source_json(RegistryKey key) const {
  using Out = std::optional<std::vector<uint8_t>>;
  return submit<Out>([key = std::move(key)](Connection& c) -> Result<Out> {
    TW_TRY(Statement s,
                 c.prepare("SELECT source_json FROM registry_object WHERE object = ?1 AND id = ?2 AND singleton = ?3"));
    TW_CHECK(s.bind_all({std::string_view(key.object), stored_id(key), singleton(key)}));
    TW_TRY(bool row, s.step());
    if (!row) return std::nullopt;
    TW_TRY(std::optional<std::vector<uint8_t>> blob, s.column_opt_blob(0));
    if (!blob) return std::nullopt;
    TW_TRY(std::vector<uint8_t> json, decompress_snapshot(*blob, key));
    return json;
  });
}

Reply<std::vector<RegistryKey>> StateDb::registry_pending() const {
  return submit<std::vector<RegistryKey>>(
      [](Connection& c) { return read_keys(c, "SELECT object, id, singleton FROM registry_pending"); });
}

Reply<void> StateDb::set_registry_pending(std::vector<RegistryKey> add, std::vector<RegistryKey> remove) const {
  return submit<void>([add = std::move(add), remove = std::move(remove)](Connection& c) {
    return change_set(c, "registry_pending", add, remove);
  });
}

Reply<std::vector<RegistryKey>> StateDb::registry_fallback() const {
  return submit<std::vector<RegistryKey>>(
      [](Connection& c) { return read_keys(c, "SELECT object, id, singleton FROM registry_fallback"); });
}

Reply<void> StateDb::set_registry_fallback(std::vector<RegistryKey> add, std::vector<RegistryKey> remove) const {
  return submit<void>([add = std::move(add), remove = std::move(remove)](Connection& c) {
    return change_set(c, "registry_fallback", add, remove);
  });
}

}  // namespace state::sqlite
