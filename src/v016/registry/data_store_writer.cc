#include "v016/registry/data_store_writer.h"

namespace v016::registry::data_store {

using json_writer::ObjectWriter;
using json_writer::WriteResult;
using schema::DataStore;

namespace {

std::optional<std::uint64_t> millis(const std::optional<types::Duration>& d) {
  if (!d) return std::nullopt;
  return d->millis();
}

// Runs the entry writers in order and stops at the first error.
#define TW_WRITE(expr)            \
  do {                            \
    if (auto r_ = (expr); !r_) return r_; \
  } while (false)

WriteResult write_rocksdb(ObjectWriter& w, const schema::RocksDbStore& s) {
  TW_WRITE(w.string("path", s.path));
  TW_WRITE(w.number("blobSize", s.blobSize));
  TW_WRITE(w.number("bufferSize", s.bufferSize));
  TW_WRITE(w.optional_number("poolWorkers", s.poolWorkers));
  return w.number("cacheSize", s.cacheSize);
}

WriteResult write_sqlite(ObjectWriter& w, const schema::SqliteStore& s) {
  TW_WRITE(w.string("path", s.path));
  TW_WRITE(w.optional_number("poolWorkers", s.poolWorkers));
  return w.number("poolMaxConnections", s.poolMaxConnections);
}

WriteResult write_foundationdb(ObjectWriter& w, const schema::FoundationDbStore& s) {
  TW_WRITE(w.optional_string("clusterFile", s.clusterFile));
  TW_WRITE(w.optional_string("datacenterId", s.datacenterId));
  TW_WRITE(w.optional_string("machineId", s.machineId));
  TW_WRITE(w.optional_number("transactionRetryDelay", millis(s.transactionRetryDelay)));
  TW_WRITE(w.optional_number("transactionRetryLimit", s.transactionRetryLimit));
  return w.optional_number("transactionTimeout", millis(s.transactionTimeout));
}

template <class Settings>
WriteResult write_connection(ObjectWriter& w, const Settings& s) {
  TW_WRITE(w.string("host", s.host));
  TW_WRITE(w.number("port", s.port));
  TW_WRITE(w.string("database", s.database));
  TW_WRITE(w.optional_string("authUsername", s.authUsername));
  return write_secret(w, "authSecret", s.authSecret);
}

WriteResult write_postgresql(ObjectWriter& w, const schema::PostgreSqlStore& s) {
  TW_WRITE(w.optional_number("timeout", millis(s.timeout)));
  TW_WRITE(w.boolean("useTls", s.useTls));
  TW_WRITE(w.boolean("allowInvalidCerts", s.allowInvalidCerts));
  TW_WRITE(w.optional_number("poolMaxConnections", s.poolMaxConnections));
  TW_WRITE(write_recycling_method(w, s.poolRecyclingMethod));
  TW_WRITE(write_read_replicas(w, s.readReplicas));
  TW_WRITE(write_connection(w, s));
  return w.optional_string("options", s.options);
}

WriteResult write_mysql(ObjectWriter& w, const schema::MySqlStore& s) {
  TW_WRITE(w.optional_number("timeout", millis(s.timeout)));
  TW_WRITE(w.boolean("useTls", s.useTls));
  TW_WRITE(w.boolean("allowInvalidCerts", s.allowInvalidCerts));
  TW_WRITE(w.optional_number("maxAllowedPacket", s.maxAllowedPacket));
  TW_WRITE(w.optional_number("poolMaxConnections", s.poolMaxConnections));
  TW_WRITE(w.optional_number("poolMinConnections", s.poolMinConnections));
  TW_WRITE(write_read_replicas(w, s.readReplicas));
  return write_connection(w, s);
}

template <class Settings, class Extra>
WriteResult write_replicas(ObjectWriter& w, std::span<const types::Item<Settings>> replicas, Extra extra) {
  TW_WRITE(w.key("readReplicas"));
  ObjectWriter list(w.out());
  for (const auto& replica : replicas) {
    TW_WRITE(list.key(std::to_string(replica.number)));
    ObjectWriter one(list.out());
    TW_WRITE(write_connection(one, replica.value));
    TW_WRITE(extra(one, replica.value));
    one.close();
  }
  list.close();
  return {};
}

}  // namespace

WriteResult write_secret(ObjectWriter& w, std::string_view key, const schema::SecretKeyOptional& secret) {
  TW_WRITE(w.key(key));
  ObjectWriter s(w.out());
  switch (secret.variant) {
    case schema::SecretKeyOptional::kValue:
      TW_WRITE(s.string("@type", "Value"));
      TW_WRITE(s.string("secret", secret.value.secret));
      break;
    case schema::SecretKeyOptional::kEnvironmentVariable:
      TW_WRITE(s.string("@type", "EnvironmentVariable"));
      TW_WRITE(s.string("variableName", secret.environmentVariable.variableName));
      break;
    case schema::SecretKeyOptional::kFile:
      TW_WRITE(s.string("@type", "File"));
      TW_WRITE(s.string("filePath", secret.file.filePath));
      break;
    default: TW_WRITE(s.string("@type", "None")); break;
  }
  s.close();
  return {};
}

WriteResult write_recycling_method(ObjectWriter& w, std::uint16_t method) {
  static constexpr std::string_view kNames[] = {"fast", "verified", "clean"};
  return w.string("poolRecyclingMethod", kNames[method < 3 ? method : 0]);
}

WriteResult write_read_replicas(ObjectWriter& w, std::span<const types::Item<schema::PostgreSqlSettings>> replicas) {
  return write_replicas(w, replicas, [](ObjectWriter& one, const schema::PostgreSqlSettings& s) {
    return one.optional_string("options", s.options);
  });
}

WriteResult write_read_replicas(ObjectWriter& w, std::span<const types::Item<schema::MySqlSettings>> replicas) {
  return write_replicas(w, replicas, [](ObjectWriter&, const schema::MySqlSettings&) { return WriteResult{}; });
}

std::expected<std::string, std::string> to_json_text(const DataStore& store) {
  static constexpr std::string_view kNames[] = {"RocksDb", "Sqlite", "FoundationDb", "PostgreSql", "MySql"};
  std::string out;
  out.reserve(128);
  ObjectWriter w(out);
  if (auto r = w.string("@type", kNames[store.variant]); !r) return std::unexpected(r.error());
  WriteResult r;
  switch (store.variant) {
    case DataStore::kRocksDb: r = write_rocksdb(w, store.rocksDb); break;
    case DataStore::kSqlite: r = write_sqlite(w, store.sqlite); break;
    case DataStore::kFoundationDb: r = write_foundationdb(w, store.foundationDb); break;
    case DataStore::kPostgreSql: r = write_postgresql(w, store.postgreSql); break;
    default: r = write_mysql(w, store.mySql); break;
  }
  if (!r) return std::unexpected(r.error());
  w.close();
  return out;
}

#undef TW_WRITE

}  // namespace v016::registry::data_store
