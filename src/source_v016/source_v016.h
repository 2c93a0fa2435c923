// SourceV016: the source of a forward migration, a model::Source over a
// version 0.16 data store and its blob store. It never writes to the store
// it reads.
//
// The pair (data store, blob store) sits behind a reader-writer lock; every
// operation copies the handles it needs and works on the copies, so a
// reopening only affects operations that start after it. How the pair is
// kept current is fixed when the adapter is built (StoreRefresh):
//
//   Reopen           RocksDB: open both again once the pair is older than
//                    the maximum age
//   Static           PostgreSQL, MySQL: nothing to do
//   SqliteGuard      SQLite, read as an unchanging file: check that it still
//                    is the file that was opened (fatal otherwise)
//   ReloadBlobStore  the read-back adapter of a rollback: build the blob
//                    store afresh from the registry's BlobStore object
//
// Thread-safe: any number of operations run at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "model/source.h"
#include "source_v016/global_telemetry.h"
#include "source_v016/open.h"
#include "source_v016/records.h"
#include "source_v016/scan_callbacks.h"
#include "source_v016/sqlite_fingerprint.h"
#include "v016/registry/schema/blob_store.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/store.h"

namespace source_v016 {

struct StoreRefresh {
  enum class Kind : uint8_t { Reopen, Static, SqliteGuard, ReloadBlobStore };
  Kind kind = Kind::Static;
  std::optional<v016::registry::schema::DataStore> definition;  // Reopen
  std::optional<SqliteFingerprint> guard;                      // SqliteGuard

  static StoreRefresh reopen(v016::registry::schema::DataStore d) { return {Kind::Reopen, std::move(d), {}}; }
  static StoreRefresh fixed() { return {}; }
  static StoreRefresh sqlite_guard(SqliteFingerprint f) { return {Kind::SqliteGuard, {}, std::move(f)}; }
  static StoreRefresh reload_blob_store() { return {Kind::ReloadBlobStore, {}, {}}; }
};

// Reads the BlobStore singleton through `store`: none when absent or of
// another kind.
v016::store::Result<std::optional<v016::registry::schema::BlobStore>> read_blob_settings(
    const v016::store::Store& store);

// The registry objects of one kind read after an id, and the references of
// those whose stored value did not decode.
struct RegistryListing {
  std::vector<std::pair<model::RegistryRef, platform::json::Json>> objects;
  std::vector<model::RegistryRef> undecodable;
};

// One page of the objects of `kind_name` (an optional "x:" prefix is kept
// in the references) with ids above `after`, ascending, at most
// max(limit, 1). Unknown kind: fatal "unknown v0.16 registry object {}".
model::Result<RegistryListing> list_registry_objects(std::optional<uint64_t> after, const v016::store::Store& store,
                                                     const std::string& kind_name, uint64_t limit);

// The rows a kind probe reads per scan.
inline constexpr std::size_t kProbeBatch = 64;

// Whether the store holds at least one record (a 10-byte key) of the kind:
// scans of kProbeBatch keys until the first record or the end of the
// kind's range.
model::Result<bool> probe_registry_kind(const v016::store::Store& store, uint16_t kind);

// Every registry object of every kind found by the probe, in kind id order
// and ascending id within a kind, read in pages of `page_size`; and the
// references of the objects that did not decode, sorted by kind name and id
// (none first), each once. A page whose last id does not pass the previous
// one: fatal "source registry page for {} did not advance past id {}".
model::Result<RegistryListing> list_every_registry_object(const v016::store::Store& store, uint64_t page_size);

// One point read of `field` per document id; the found documents' values
// (unpacked, or the unpack error) in the order of the ids. A store error
// ends the call.
model::Result<std::vector<records::ReadResult>> fetch_values(const v016::store::Store& store, uint32_t account,
                                                             uint8_t collection, uint8_t field,
                                                             const std::vector<uint32_t>& ids);

// The display name of a change-log collection ("Email", ...,
// "VanishedFileNode"); "collection {n}" for a byte no kind uses.
std::string log_kind_name(uint8_t collection);

class SourceV016 : public model::Source {
 public:
  using Clock = std::chrono::steady_clock;

  struct Parts {
    v016::store::Store data;
    v016::store::blob::BlobStore blobs{v016::store::blob::data_store_blobs(v016::store::Store())};
    std::optional<v016::registry::schema::BlobStore> blob_settings;
    StoreRefresh refresh;
    std::chrono::nanoseconds reopen_interval{0};
    // Where spans and metrics are kept when not in the data store; opened
    // at the first telemetry read.
    std::optional<v016::registry::schema::DataStore> spans_store;
    std::optional<v016::registry::schema::DataStore> metrics_store;
  };
  explicit SourceV016(Parts parts);

  // Opens the forward source a definition describes: paths remapped, the
  // data store opened read-only (SQLite with its fingerprint), the schema
  // version accepted (v0.16 version 6, or none recorded), the blob store
  // built from the registry's BlobStore object. Errors are texts:
  //   "the source is a v1 store (schema version {}), not a v0.16 store"
  //   "the source holds v0.16 schema version {}, this build reads 6"
  // and those of the opening steps.
  static std::expected<std::shared_ptr<SourceV016>, std::string> open(const SourceConfig& config);

  v016::store::Store current_store() const;
  v016::store::blob::BlobStore current_blob_store() const;
  const StoreRefresh& refresh() const { return refresh_; }

  // Brings the pair up to date, or proves it may still be used, as the
  // refresh policy says. `max_age` matters under Reopen only (default: the
  // reopen interval).
  model::Result<void> open_store(std::optional<std::chrono::nanoseconds> max_age);

  // --- model::Source ------------------------------------------------------------
  model::Result<void> blob_store() override { return open_store(std::nullopt); }
  // The objects of list_every_registry_object. The model's answer has no
  // place for the references of undecodable objects; they are left out.
  model::Result<std::vector<model::RegistryObject>> registry_objects(uint64_t page_size) override;
  // The kinds with records, in kind number order (plain names).
  model::Result<std::vector<std::string>> registry_kinds() override;
  // One page of list_registry_objects; the kind name as passed.
  model::Result<model::RegistryListing> registry_page(const std::string& kind, std::optional<uint64_t> after,
                                                      uint64_t page_size) override;
  // The id counters above 0 of the kinds whose flags keep one.
  model::Result<std::vector<model::RegistryCounter>> registry_id_counters() override;
  model::Result<std::vector<model::AccountEntry>> accounts() override;
  model::Result<std::vector<model::LogRow>> read_log(uint32_t account_id, model::LogKind kind, uint64_t after,
                                                     uint64_t bound, uint32_t limit) override;
  // Every row kept whole: change sets with their seven lists, vanished ids
  // or names, empty values. read_log answers the same rows in the model's
  // form (model::LogRow, names in `vanished_names`).
  model::Result<std::vector<ChangeLogRow>> read_changes(uint32_t account_id, model::LogKind kind, uint64_t after,
                                                        uint64_t upto, uint64_t limit);
  model::Result<std::optional<model::CollectionChanges>> changes_since(uint32_t account_id,
                                                                       model::Collection collection,
                                                                       uint64_t after) override;
  // Six point reads of the principal record; see account_pointers.h for
  // the forms of the two lists.
  model::Result<model::AccountPointers> account_pointers(uint32_t account_id) override;
  model::Result<std::optional<uint64_t>> change_log_query(uint32_t account_id, model::LogKind kind,
                                                          uint64_t upto) override;
  model::Result<std::vector<model::ShareNotificationRow>> share_notifications(uint32_t account_id,
                                                                             std::optional<uint64_t> after,
                                                                             uint32_t limit) override;
  model::Result<model::ScanPage> scan_records(uint32_t account_id, model::Collection collection,
                                              std::optional<std::vector<uint8_t>> after, uint32_t limit) override;
  model::Result<model::ReadObjects> read_objects(uint32_t account_id, model::Collection collection,
                                                 const std::vector<uint32_t>& ids) override;
  // Up to four reads 50 ms apart; none when the fourth finds nothing, the
  // last error when it failed.
  model::Result<std::optional<model::Bytes>> read_blob(const model::BlobHash& hash) override;
  model::Result<model::AccountCounters> account_counters(uint32_t account_id) override;
  model::Result<void> check_sqlite_unchanged() override;
  // read_global_data over the current stores and the telemetry stores.
  model::Result<model::GlobalPage> global_data(model::GlobalGroup group,
                                               std::optional<model::GlobalCursorBytes> cursor,
                                               uint64_t limit) override;

  // The pause between two reads of a blob that was not found.
  static constexpr std::chrono::milliseconds kBlobRetryWait{50};
  static constexpr int kBlobReadAttempts = 4;

 private:
  model::Result<void> reopen(std::chrono::nanoseconds max_age);
  model::Result<void> reload_blob_store();

  mutable std::shared_mutex stores_mutex_;
  v016::store::Store data_;
  v016::store::blob::BlobStore blobs_;
  const std::optional<v016::registry::schema::BlobStore> blob_settings_;
  const StoreRefresh refresh_;
  const std::chrono::nanoseconds reopen_interval_;
  std::mutex reopen_mutex_;
  Clock::time_point opened_at_;
  TelemetryStores telemetry_;
};

}  // namespace source_v016
