// The settings an SQLite data store is opened with: those of its `Sqlite`
// data store definition, plus the time-outs its connections use.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace v1::store::sqlite {

struct SqliteSettings {
  // The database file.
  std::string path;
  // poolWorkers: 1 to 64; none or 0 means the number of online processors.
  std::optional<uint32_t> pool_workers;
  // poolMaxConnections: 1 to 8192; read-write openings only.
  std::optional<uint32_t> pool_max_connections;
  // How long SQLite waits for another writer's lock (busy time-out).
  std::chrono::milliseconds busy_timeout{30000};
  // How long a checkout waits for a pooled connection.
  std::chrono::milliseconds connection_timeout{30000};
};

// The worker count W of a store: `pool_workers` when set and not 0, else the
// online processors (at least 1).
uint32_t worker_count(const SqliteSettings& settings);

}  // namespace v1::store::sqlite
