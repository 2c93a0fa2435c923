// TargetV1: the model::Target of a forward run, writing into a new version 1
// store. Opening checks what is at the location first (precheck.h) and,
// with a claim, that the store is this state directory's (claim.h); the
// adapter then owns a read-write handle of the data store for the life of
// the command.
//
// Operations that need the version 1 server stage (the account wipe,
// finalize) fail with "the v1 server stage has not been started" until
// start_server_stage has run; the settings build that stage needs is not
// part of this build yet, so start_server_stage fails as not yet available.
// The object, registry, change-log and blob writers come later and fail as
// not yet available.
//
// Thread-safe: the store handle is shared by every task of a run; the
// operations keep no state of their own between calls.
#pragma once

#include <memory>
#include <optional>

#include "model/target.h"
#include "target_v1/claim.h"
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
  model::Result<void> start_server_stage() override;
  model::Result<std::vector<model::ReportItem>> write_objects(uint32_t account_id, const model::ObjectBatch& batch,
                                                              const model::KeptBlobs& kept,
                                                              uint8_t write_mode) override;
  model::Result<std::vector<uint32_t>> present_ids(uint32_t account_id, model::Collection collection,
                                                   const std::vector<uint32_t>& ids) override;
  model::Result<void> wipe_account(uint32_t account_id) override;
  model::Result<void> apply_log_entries(uint32_t account_id, model::LogKind kind,
                                        const std::vector<model::LogRow>& rows) override;
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>& hashes) override;
  model::Result<void> write_blob(const model::BlobHash& hash, const model::Bytes& bytes) override;
  model::Result<std::vector<model::ReportItem>> finalize_account(uint32_t account_id,
                                                                 const model::AccountCounters& counters) override;
  model::Result<void> reopen_account(uint32_t account_id, const model::LogPositions& positions) override;
  model::Result<void> raise_counters(uint32_t account_id, const model::AccountCounters& counters) override;
  model::Result<std::vector<model::ReportItem>> finalize(model::CategorySet categories) override;

 private:
  TargetV1(v1::store::Store store, std::optional<claim::TargetClaim> claim)
      : store_(std::move(store)), claim_(std::move(claim)) {}

  v1::store::Store store_;
  std::optional<claim::TargetClaim> claim_;
  // Set by start_server_stage once the stage is built.
  bool stage_started_ = false;
};

}  // namespace target_v1
