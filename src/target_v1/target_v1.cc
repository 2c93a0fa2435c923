#include "target_v1/target_v1.h"

#include <algorithm>

#include "platform/json/json.h"

#include "model/error_context.h"
#include "adapter_v1/store_error.h"
#include "target_v1/blobs.h"
#include "target_v1/global/write_global.h"
#include "target_v1/change_log.h"
#include "target_v1/counters.h"
#include "target_v1/error.h"
#include "target_v1/finalize/finalize.h"
#include "target_v1/finalize/finalize_steps.h"
#include "target_v1/pointers/pointers.h"
#include "target_v1/precheck/precheck.h"
#include "target_v1/prefetch.h"
#include "target_v1/registry_io.h"
#include "target_v1/store_stage.h"
#include "target_v1/write_context.h"
#include "v1/common/config/inner/stage_registry_filter.h"
#include "v1/common/core.h"
#include "v1/store/build/stores.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/registry/build.h"

namespace target_v1 {
namespace {

using v1::registry::schema::DataStore;

constexpr std::string_view kExistingStore =
    "the v1 target is an existing store that this tool did not create; the migration writes only into a new empty "
    "v1 store and never opens another one for writing";

// The kind kept only in the local registry file, never in the data store.
constexpr uint16_t kDataStoreKind = 28;
constexpr uint64_t kSingletonId = v1::registry::ObjectType::kSingletonId;

}  // namespace

model::Result<std::shared_ptr<TargetV1>> TargetV1::open(const DataStore& definition,
                                                        const std::optional<claim::TargetClaim>& claim) {
  if (definition.variant == DataStore::kSqlite && claim && claim->expect_claim) {
    if (auto preread = precheck::sqlite_claim_preread(definition.sqlite.path, claim->id); !preread) {
      return std::unexpected(std::move(preread.error()));
    }
  }
  auto verdict = precheck::classify_store(definition);
  if (!verdict) return std::unexpected(std::move(verdict.error()));
  if (verdict->kind == precheck::Precheck::Kind::Foreign) {
    return std::unexpected(fatal_error(std::string(kExistingStore) + " (" + verdict->reason + ")"));
  }
  if (verdict->kind == precheck::Precheck::Kind::V1 &&
      verdict->stage.kind == store_stage::StoreStage::Kind::HoldsData) {
    return std::unexpected(fatal_error(kExistingStore));
  }

  auto store = v1::store::open_data_store(definition);
  if (!store) return std::unexpected(model::v1_target_open_error(store.error()));
  if (auto tables = v1::store::create_tables(*store); !tables) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(tables.error())));
  }
  if (claim) {
    if (auto checked = claim::check(*store, *claim); !checked) return std::unexpected(std::move(checked.error()));
  }
  return std::shared_ptr<TargetV1>(new TargetV1(std::move(*store), claim, definition.variant));
}

model::Result<model::TargetState> TargetV1::inspect() {
  auto stage = store_stage::holds_data(store_);
  if (!stage) return std::unexpected(std::move(stage.error()));
  switch (stage->kind) {
    case store_stage::StoreStage::Kind::Empty:
      return model::TargetState::empty();
    case store_stage::StoreStage::Kind::SchemaVersion:
      return model::TargetState::initialized(stage->schema_version);
    case store_stage::StoreStage::Kind::HoldsData:
      break;
  }
  return model::TargetState::foreign();
}

model::Result<void> TargetV1::prepare() {
  v1::store::WriteBatch batch;
  if (claim_) {
    auto stored = claim::read_key(store_, claim::identity_key());
    if (!stored) return std::unexpected(std::move(stored.error()));
    if (!*stored) {
      claim::write_identity(claim_->id, batch);
    } else if (auto checked = claim::check(store_, *claim_); !checked) {
      return checked;
    }
  }
  auto version = store_.get_u32(claim::schema_version_key());
  if (!version) return std::unexpected(adapter_v1::from_v1_store(std::move(version.error())));
  if (!*version) {
    v1::store::Bytes value;
    for (int shift = 24; shift >= 0; shift -= 8) value.push_back(static_cast<uint8_t>(claim::kSchemaVersion >> shift));
    const v1::store::RawKey key = claim::schema_version_key();
    batch.set(v1::store::Raw{key.key, key.subspace}, std::move(value));
  }
  if (batch.op_count() == 0) return {};
  if (auto committed = store_.commit(batch); !committed) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  }
  return {};
}

model::Result<bool> TargetV1::holds_own_claim() {
  if (!claim_) return false;
  auto stored = claim::read_key(store_, claim::identity_key());
  if (!stored) return std::unexpected(std::move(stored.error()));
  return *stored && std::ranges::equal(**stored, claim_->id);
}

model::Result<std::optional<model::ClaimGeneration>> TargetV1::claim_generation() {
  return claim::read_generation(store_);
}

model::Result<bool> TargetV1::swap_claim_generation(std::optional<model::ClaimGeneration> expected,
                                                    model::ClaimGeneration desired) {
  return claim::advance_generation(store_, expected, desired);
}

model::Result<std::vector<std::optional<platform::json::Json>>> TargetV1::read_registry(
    const std::vector<model::RegistryRef>& refs) {
  std::vector<std::optional<v1::registry::ObjectType>> kinds;
  std::vector<prefetch::PrefetchKey> keys;
  for (const auto& ref : refs) {
    auto kind = v1::registry::ObjectType::parse_prefixed(ref.kind);
    if (kind && kind->id() == kDataStoreKind) kind.reset();
    kinds.push_back(kind);
    if (kind) keys.push_back(prefetch::registry_object_key(*kind, ref.id.value_or(kSingletonId)));
  }
  auto records = prefetch::prefetch(store_, std::move(keys));
  if (!records) return std::unexpected(std::move(records.error()));
  std::vector<std::optional<platform::json::Json>> out;
  out.reserve(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (!kinds[i]) {
      out.emplace_back();
      continue;
    }
    auto found = prefetch::get_prefetched(*records, *kinds[i], refs[i].id.value_or(kSingletonId));
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) {
      out.emplace_back();
      continue;
    }
    out.emplace_back((*found)->object.serialize());
  }
  return out;
}

model::Result<std::vector<model::ReportItem>> TargetV1::write_registry(
    const std::vector<model::RegistryObject>& objects) {
  return registry_io::write_objects(v1::store::Registry(store_, v1::store::Registry::Settings{}), objects);
}

model::Result<void> TargetV1::delete_registry(const std::vector<model::RegistryRef>& refs) {
  return registry_io::delete_objects(v1::store::Registry(store_, v1::store::Registry::Settings{}), refs);
}

model::Result<void> TargetV1::raise_registry_id_counters(const std::vector<model::RegistryCounter>& counters) {
  return registry_io::raise_id_counters(store_, counters);
}

model::Result<void> TargetV1::start_server_stage() {
  std::lock_guard lock(stage_mutex_);
  if (stage_) return {};
  // The target's paths are mapped when it is opened, so the stage's filter
  // has no path map of its own.
  v1::store::Registry registry(store_, v1::store::Registry::Settings{});
  auto built = v1::common::config::inner::build(
      registry, v1::common::config::inner::stage_registry_filter(std::nullopt), server_);
  // Migrated settings that do not load end the run.
  if (!built) return std::unexpected(model::Error::fatal(std::move(built.error().message)));

  // The filter resets the search store to the data store's own: kept in
  // its subspaces for the embedded back ends, in SQL tables of its
  // database otherwise.
  const bool sql_store = store_variant_ == DataStore::kPostgreSql || store_variant_ == DataStore::kMySql;
  wipe::WipeStage stage{store_, registry,
                        sql_store ? wipe::SearchPlace::DataStoreTables : wipe::SearchPlace::DataStoreKept, {}, {}};
  if (sql_store) {
    stage.unindex = [store = store_](uint8_t index, uint32_t account_id) -> model::Result<void> {
      using v1::store::search::SearchFilter;
      const std::vector<SearchFilter> filters = {SearchFilter::number(
          v1::store::search::SearchField::account_id(), SearchFilter::Comparison::Equal, account_id)};
      auto removed =
          v1::store::build::unindex(v1::store::build::SearchStore{store}, v1::store::SearchIndex(index), filters);
      if (!removed) return std::unexpected(adapter_v1::from_v1_store(std::move(removed.error())));
      return {};
    };
  }
  stage.destroy_account = [store = store_](uint32_t account_id) {
    return wipe::unlink_account_blobs(store, account_id);
  };
  stage_ = std::move(stage);
  return {};
}

model::Result<std::vector<model::ReportItem>> TargetV1::write_global(const model::GlobalRecords& records) {
  const auto server = stage_server();
  return global::write_global(store_, server ? &*server : nullptr, transaction_byte_limit(), records);
}

model::Result<std::vector<model::ReportItem>> TargetV1::delete_global(const std::vector<model::GlobalRecordKey>& keys) {
  return global::delete_global(store_, transaction_byte_limit(), keys);
}

model::Result<std::vector<model::ReportItem>> TargetV1::write_spam_model(const std::vector<model::SpamModelUpdate>& plan) {
  const auto server = stage_server();
  return global::spam::write_spam_model(store_, server ? &*server : nullptr, global::spam_plan(plan));
}

std::optional<v1::common::Server> TargetV1::stage_server() const {
  if (!started_stage()) return std::nullopt;
  return server_.get();
}

std::optional<wipe::WipeStage> TargetV1::started_stage() const {
  std::lock_guard lock(stage_mutex_);
  return stage_;
}

model::Result<std::vector<model::ReportItem>> TargetV1::write_objects(uint32_t account_id,
                                                                      const model::ObjectBatch& batch,
                                                                      const model::KeptBlobs& kept,
                                                                      uint8_t write_mode) {
  const auto server = server_.get();
  if (!started_stage() || !server) return std::unexpected(stage_not_started());
  return writer::write_objects(store_, *server, transaction_byte_limit(), account_id, batch, kept, write_mode);
}

model::Result<std::vector<uint32_t>> TargetV1::present_ids(uint32_t account_id, model::Collection collection,
                                                           const std::vector<uint32_t>& ids) {
  std::vector<uint32_t> out;
  if (ids.empty()) return out;
  const auto [lowest, highest] = std::ranges::minmax(ids);
  const auto code = static_cast<uint8_t>(collection);
  v1::store::IterateParams params;
  params.subspace = 'p';
  params.begin = v1::store::ValueKey{account_id, code, lowest, v1::store::Property{50}}.serialize();
  params.end = v1::store::ValueKey{account_id, code, highest, v1::store::Property{50}}.serialize();
  params.values = false;
  auto scanned = store_.iterate(params, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
    if (key.size() < 4) return true;
    const auto tail = key.subspan(key.size() - 4);
    const uint32_t id = uint32_t{tail[0]} << 24 | uint32_t{tail[1]} << 16 | uint32_t{tail[2]} << 8 | tail[3];
    if (std::ranges::binary_search(ids, id)) out.push_back(id);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_store(std::move(scanned.error())));
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

model::Result<void> TargetV1::delete_objects(uint32_t account_id, model::Collection collection,
                                             const std::vector<uint32_t>& ids) {
  if (ids.empty()) return {};
  const auto server = server_.get();
  if (!started_stage() || !server) return std::unexpected(stage_not_started());
  return writer::delete_objects(store_, *server, transaction_byte_limit(), account_id, collection, ids);
}

model::Result<void> TargetV1::wipe_account(uint32_t account_id) {
  const auto stage = started_stage();
  if (!stage) return std::unexpected(stage_not_started());
  return wipe::wipe_account(*stage, account_id);
}

model::Result<void> TargetV1::apply_log_entries(uint32_t account_id, model::LogKind kind,
                                                const std::vector<model::LogRow>& rows) {
  return change_log::apply_log_entries(store_, account_id, kind, rows);
}

model::Result<void> TargetV1::write_share_notifications(uint32_t account_id,
                                                        const std::vector<model::ShareNotificationRow>& rows) {
  return change_log::write_share_notifications(store_, account_id, rows);
}

model::Result<void> TargetV1::retain_share_notifications(uint32_t account_id, const std::vector<uint64_t>& keep) {
  return change_log::retain_share_notifications(store_, account_id, keep);
}

model::Result<std::vector<bool>> TargetV1::blobs_exist(const std::vector<model::BlobHash>& hashes) {
  return blobs::blobs_exist(store_, hashes);
}

model::Result<void> TargetV1::write_blob(const model::BlobHash& hash, const model::Bytes& bytes) {
  if (!started_stage()) return std::unexpected(stage_not_started());
  const auto server = server_.get();
  if (!server || !server->core || !server->core->storage.blob) {
    return std::unexpected(fatal_error("the v1 server stage has no blob store"));
  }
  return blobs::write_blob(store_, *server->core->storage.blob, server->core->blob.email, hash, bytes);
}

model::Result<std::vector<model::ReportItem>> TargetV1::finalize_account(uint32_t account_id,
                                                                         const model::AccountCounters& counters) {
  if (auto renewed = finalize::renew_change_log(store_, account_id, counters.change_counter); !renewed) {
    return std::unexpected(std::move(renewed.error()));
  }
  const auto stage = started_stage();
  if (!stage) return std::unexpected(stage_not_started());
  if (auto recounted = finalize::recount_quota(stage->data, account_id); !recounted) {
    return std::unexpected(std::move(recounted.error()));
  }
  return std::vector<model::ReportItem>{};
}

model::Result<std::vector<model::ReportItem>> TargetV1::write_pointers(uint32_t account_id,
                                                                       const model::AccountPointers& pointers) {
  if (!started_stage()) return std::unexpected(stage_not_started());
  return pointers::write_pointers(store_, pointers, account_id);
}

model::Result<void> TargetV1::reopen_account(uint32_t account_id, const model::LogPositions& positions) {
  return finalize::reopen_account(store_, account_id, positions);
}

model::Result<void> TargetV1::raise_counters(uint32_t account_id, const model::AccountCounters& counters) {
  return counters::raise_counters(store_, account_id, counters);
}

model::Result<std::vector<model::ReportItem>> TargetV1::finalize(model::CategorySet) {
  const auto stage = started_stage();
  if (!stage) return std::unexpected(stage_not_started());
  if (auto totals = finalize::set_tenant_quota_totals(stage->registry, stage->data); !totals) {
    return std::unexpected(std::move(totals.error()));
  }
  const auto server = server_.get();
  if (!server || !server->core || !server->core->storage.blob) return std::vector<model::ReportItem>{};
  return finalize::delete_application_bundles(stage->registry, *server->core->storage.blob);
}

}  // namespace target_v1
