// TargetV1: the model::Target of a forward run, writing into a new version 1
// store. Opening checks what is at the location first (precheck.h) and,
// with a claim, that the store is this state directory's (claim.h); the
// adapter then owns a read-write handle of the data store for the life of
// the command.
//
// Operations that need the version 1 server stage (the account wipe,
// finalize) fail with "the v1 server stage has not been started" until
// start_server_stage has run. start_server_stage builds the server's
// settings from the migrated registry, through the stage's object filter
// (v1/common/config/inner/stage_registry_filter.h), and keeps the result;
// settings that do not load fail it. Blobs are written into the stage's
// blob store, so write_blob needs the stage too; finalize_account renews the
// change log first and needs the stage for the quota recount. Objects are
// written and deleted by the writers of write_context.h.
//
// Thread-safe: the store handle is shared by every task of a run; the
// operations keep no state of their own between calls.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "model/target.h"
#include "target_v1/claim.h"
#include "target_v1/wipe.h"
#include "v1/common/config/inner/build.h"
#include "v1/registry/schema/data_store.h"
#include "v1/store/store.h"

namespace target_v1 {

class TargetV1 final : public model::Target {
 public:
  // Opens the target `definition` describes (its paths already mapped):
  // the SQLite pre-read when a claim is expected, the precheck, the store
  // opened for writing with its tables, then, with a claim, the claim check.
  static model::Result<std::shared_ptr<TargetV1>> open(const v1::registry::schema::DataStore& definition,
                                                       const std::optional<claim::TargetClaim>& claim);

  const v1::store::Store& store() const { return store_; }
  // The server of the started stage; nothing before start_server_stage.
  std::optional<v1::common::Server> stage_server() const;

  model::Result<model::TargetState> inspect() override;
  model::Result<void> prepare() override;
  model::Result<bool> holds_own_claim() override;
  model::Result<std::optional<model::ClaimGeneration>> claim_generation() override;
  model::Result<bool> swap_claim_generation(std::optional<model::ClaimGeneration> expected,
                                            model::ClaimGeneration desired) override;

  model::Result<std::vector<std::optional<platform::json::Json>>> read_registry(
      const std::vector<model::RegistryRef>& refs) override;
  model::Result<std::vector<model::ReportItem>> write_registry(
      const std::vector<model::RegistryObject>& objects) override;
  // Through the registry's delete, one commit per object
  // (registry_io::delete_objects).
  model::Result<void> delete_registry(const std::vector<model::RegistryRef>& refs) override;
  model::Result<void> raise_registry_id_counters(const std::vector<model::RegistryCounter>& counters) override;
  model::Result<void> start_server_stage() override;
  model::Result<std::vector<model::ReportItem>> write_objects(uint32_t account_id, const model::ObjectBatch& batch,
                                                              const model::KeptBlobs& kept,
                                                              uint8_t write_mode) override;
  model::Result<std::vector<uint32_t>> present_ids(uint32_t account_id, model::Collection collection,
                                                   const std::vector<uint32_t>& ids) override;
  model::Result<void> delete_objects(uint32_t account_id, model::Collection collection,
                                     const std::vector<uint32_t>& ids) override;
  model::Result<void> wipe_account(uint32_t account_id) override;
  model::Result<void> apply_log_entries(uint32_t account_id, model::LogKind kind,
                                        const std::vector<model::LogRow>& rows) override;
  model::Result<void> write_share_notifications(uint32_t account_id,
                                                const std::vector<model::ShareNotificationRow>& rows) override;
  model::Result<void> retain_share_notifications(uint32_t account_id, const std::vector<uint64_t>& keep) override;
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>& hashes) override;
  model::Result<void> write_blob(const model::BlobHash& hash, const model::Bytes& bytes) override;
  model::Result<std::vector<model::ReportItem>> write_pointers(uint32_t account_id,
                                                               const model::AccountPointers& pointers) override;
  model::Result<std::vector<model::ReportItem>> finalize_account(uint32_t account_id,
                                                                 const model::AccountCounters& counters) override;
  model::Result<void> reopen_account(uint32_t account_id, const model::LogPositions& positions) override;
  model::Result<void> raise_counters(uint32_t account_id, const model::AccountCounters& counters) override;
  model::Result<std::vector<model::ReportItem>> finalize(model::CategorySet categories) override;
  // Global data (global/write_global.h): queued messages and the spam model
  // need the started stage.
  model::Result<std::vector<model::ReportItem>> write_global(const model::GlobalRecords& records) override;
  model::Result<std::vector<model::ReportItem>> delete_global(const std::vector<model::GlobalRecordKey>& keys) override;
  model::Result<std::vector<model::ReportItem>> write_spam_model(const std::vector<model::SpamModelUpdate>& plan) override;

 private:
  TargetV1(v1::store::Store store, std::optional<claim::TargetClaim> claim, uint16_t store_variant)
      : store_(std::move(store)), claim_(std::move(claim)), store_variant_(store_variant) {}

  // The wipe's view of the stage, once started.
  std::optional<wipe::WipeStage> started_stage() const;

  v1::store::Store store_;
  std::optional<claim::TargetClaim> claim_;
  // The DataStore variant the target was opened with.
  uint16_t store_variant_ = 0;
  // The server built by start_server_stage.
  v1::common::config::inner::ServerCell server_;
  mutable std::mutex stage_mutex_;
  // Set by start_server_stage once the stage is built.
  std::optional<wipe::WipeStage> stage_;
};

}  // namespace target_v1
