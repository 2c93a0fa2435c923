// The settings a version 0.16 SQLite data store is opened with, from the
// `Sqlite` variant of the registry's DataStore object.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace v016::store::sqlite {

struct SqliteSettings {
  // The database file, used as configured by the read-write opening.
  std::string path;
  // poolMaxConnections: 1 to 8192.
  uint32_t pool_max_connections = 10;
  // poolWorkers: 1 to 64; none or 0 means the number of online processors.
  std::optional<uint32_t> pool_workers;
  // How long a checkout (and the building of the pool) waits for a
  // connection.
  std::chrono::milliseconds connection_timeout{30000};
};

// The worker threads of a store: `pool_workers` when set and not 0, else the
// online processors (at least 1), raised to 4 when smaller.
uint32_t worker_threads(const SqliteSettings& settings);

}  // namespace v016::store::sqlite
