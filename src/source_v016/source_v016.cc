// The adapter's stores: building, refreshing, blob reads, the SQLite check.
#include "source_v016/source_v016.h"

#include <thread>

#include <fmt/format.h>

#include "adapter_v016/store_error.h"
#include "source_v016/global_data.h"
#include "source_v016/store_access.h"
#include "v016/registry/object.h"
#include "v016/store/registry/registry.h"

namespace source_v016 {

using v016::registry::schema::BlobStore;
using v016::registry::schema::DataStore;

v016::store::Result<std::optional<BlobStore>> read_blob_settings(const v016::store::Store& store) {
  auto read = v016::store::Registry(store).get_typed(v016::registry::ObjectType(BlobStore::kKind),
                                                     v016::store::registry::SINGLETON_ID);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::nullopt;
  const BlobStore* settings = (*read)->get<BlobStore>();
  if (!settings) return std::nullopt;
  return *settings;
}

SourceV016::SourceV016(Parts parts)
    : data_(std::move(parts.data)),
      blobs_(std::move(parts.blobs)),
      blob_settings_(std::move(parts.blob_settings)),
      refresh_(std::move(parts.refresh)),
      reopen_interval_(parts.reopen_interval),
      opened_at_(Clock::now()),
      telemetry_(std::move(parts.spans_store), std::move(parts.metrics_store), open_data_store) {}

model::Result<model::GlobalPage> SourceV016::global_data(model::GlobalGroup group,
                                                         std::optional<model::GlobalCursorBytes> cursor,
                                                         uint64_t limit) {
  const GlobalHandles handles{current_store(), current_blob_store(), &telemetry_};
  return read_global_data(handles, group, cursor, limit);
}

std::expected<std::shared_ptr<SourceV016>, std::string> SourceV016::open(const SourceConfig& config) {
  const DataStore definition = remap_store_paths(config.data_store, config.path_map);
  std::optional<SqliteFingerprint> fingerprint;
  if (definition.variant == DataStore::kSqlite) fingerprint = SqliteFingerprint::take(definition.sqlite.path);

  auto store = open_data_store(definition);
  if (!store) return std::unexpected(std::move(store.error()));
  auto version = read_schema_version(*store);
  if (!version) return std::unexpected(std::move(version.error()));
  if (version->kind == SchemaVersion::Kind::V1) {
    return std::unexpected(
        fmt::format("the source is a v1 store (schema version {}), not a v0.16 store", version->version));
  }
  if (version->kind == SchemaVersion::Kind::V016 && version->version != kReadableSchemaVersion) {
    return std::unexpected(fmt::format("the source holds v0.16 schema version {}, this build reads {}",
                                       version->version, kReadableSchemaVersion));
  }

  auto settings = read_blob_settings(*store);
  if (!settings) return std::unexpected(settings.error().to_string());
  if (*settings) *settings = remap_blob_store_paths(std::move(**settings), config.path_map);
  auto blobs = open_blob_store(*settings, *store);
  if (!blobs) return std::unexpected(std::move(blobs.error()));

  Parts parts{*store, std::move(*blobs), std::move(*settings), StoreRefresh::fixed(), config.reopen_interval, std::nullopt, std::nullopt};
  if (definition.variant == DataStore::kRocksDb) {
    parts.refresh = StoreRefresh::reopen(definition);
  } else if (definition.variant == DataStore::kSqlite && fingerprint) {
    parts.refresh = StoreRefresh::sqlite_guard(std::move(*fingerprint));
  }
  return std::make_shared<SourceV016>(std::move(parts));
}

v016::store::Store SourceV016::current_store() const {
  std::shared_lock lock(stores_mutex_);
  return data_;
}

v016::store::blob::BlobStore SourceV016::current_blob_store() const {
  std::shared_lock lock(stores_mutex_);
  return blobs_;
}

model::Result<void> SourceV016::open_store(std::optional<std::chrono::nanoseconds> max_age) {
  switch (refresh_.kind) {
    case StoreRefresh::Kind::Reopen:
      return reopen(max_age.value_or(reopen_interval_));
    case StoreRefresh::Kind::Static:
      return {};
    case StoreRefresh::Kind::SqliteGuard:
      return refresh_.guard->check();
    case StoreRefresh::Kind::ReloadBlobStore:
      return reload_blob_store();
  }
  return {};
}

model::Result<void> SourceV016::reopen(std::chrono::nanoseconds max_age) {
  std::lock_guard hold(reopen_mutex_);
  const auto now = Clock::now();
  const auto age = now > opened_at_ ? now - opened_at_ : Clock::duration::zero();
  if (age < max_age) return {};
  // The pair is opened on this thread; readers keep using the old pair
  // until the swap.
  auto store = open_data_store(*refresh_.definition);
  if (!store) {
    return std::unexpected(model::Error(model::ErrorClass::Transient, "failed to open the v0.16 store: " + store.error()));
  }
  auto blobs = open_blob_store(blob_settings_, *store);
  if (!blobs) {
    return std::unexpected(model::Error(model::ErrorClass::Transient, "failed to open the v0.16 store: " + blobs.error()));
  }
  {
    std::unique_lock lock(stores_mutex_);
    data_ = std::move(*store);
    blobs_ = std::move(*blobs);
  }
  opened_at_ = Clock::now();
  return {};
}

model::Result<void> SourceV016::reload_blob_store() {
  const v016::store::Store store = current_store();
  auto settings = read_blob_settings(store);
  if (!settings) return std::unexpected(adapter_v016::into_model_error(std::move(settings.error())));
  auto blobs = open_blob_store(*settings, store);
  if (!blobs) return std::unexpected(model::Error::fatal("failed to open the v0.16 store: " + blobs.error()));
  std::unique_lock lock(stores_mutex_);
  blobs_ = std::move(*blobs);
  return {};
}

model::Result<std::optional<model::Bytes>> SourceV016::read_blob(const model::BlobHash& hash) {
  std::optional<model::Error> last_error;
  const bool reopen_between = refresh_.kind == StoreRefresh::Kind::Reopen &&
                              (!blob_settings_ || blob_settings_->variant == BlobStore::kDefault);
  for (int attempt = 1;; ++attempt) {
    auto got = current_blob_store().get_blob(hash);
    if (got && *got) return model::make_bytes(std::move(**got));
    if (got) {
      last_error.reset();
    } else {
      last_error = adapter_v016::into_model_error(std::move(got.error()));
    }
    if (attempt == kBlobReadAttempts) break;
    if (reopen_between) {
      if (auto r = open_store(std::chrono::seconds(1)); !r) return std::unexpected(std::move(r.error()));
    }
    std::this_thread::sleep_for(kBlobRetryWait);
  }
  if (last_error) return std::unexpected(std::move(*last_error));
  return std::nullopt;
}

model::Result<void> SourceV016::check_sqlite_unchanged() {
  if (refresh_.kind == StoreRefresh::Kind::SqliteGuard) return refresh_.guard->check();
  return {};
}

}  // namespace source_v016
