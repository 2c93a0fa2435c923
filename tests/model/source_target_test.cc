#include <gtest/gtest.h>

#include <map>

#include "model/source.h"
#include "model/target.h"
#include "support/blob_hash.h"

namespace {

using support::hash_of;

// A source that holds a fixed set of blobs and fails for one hash.
class BlobOnlySource : public model::Source {
 public:
  std::map<model::BlobHash, std::vector<uint8_t>> blobs;
  std::optional<model::BlobHash> failing;
  int reads = 0;

  model::Result<void> blob_store() override { return {}; }
  model::Result<std::vector<model::RegistryObject>> registry_objects(uint64_t) override { return {}; }
  model::Result<std::vector<model::AccountEntry>> accounts() override { return {}; }
  model::Result<std::vector<model::LogRow>> read_log(uint32_t, model::LogKind, uint64_t, uint64_t, uint32_t) override {
    return {};
  }
  model::Result<model::ScanPage> scan_records(uint32_t, model::Collection, std::optional<std::vector<uint8_t>>,
                                              uint32_t) override {
    return model::ScanPage{};
  }
  model::Result<model::ReadObjects> read_objects(uint32_t, model::Collection, const std::vector<uint32_t>&) override {
    return model::ReadObjects{};
  }
  model::Result<std::optional<model::Bytes>> read_blob(const model::BlobHash& hash) override {
    ++reads;
    if (failing && *failing == hash) return std::unexpected(model::Error(model::ErrorClass::Transient, "down"));
    auto it = blobs.find(hash);
    if (it == blobs.end()) return std::optional<model::Bytes>();
    return std::optional<model::Bytes>(model::make_bytes(it->second));
  }
  model::Result<model::AccountCounters> account_counters(uint32_t) override { return model::AccountCounters{}; }
};

TEST(SourceDefaults, BlobsExistAnswersInOrderFromReads) {
  BlobOnlySource source;
  source.blobs[hash_of(1)] = {1};
  source.blobs[hash_of(3)] = {};
  auto answers = source.blobs_exist({hash_of(1), hash_of(2), hash_of(3)});
  ASSERT_TRUE(answers.has_value());
  EXPECT_EQ(*answers, (std::vector<bool>{true, false, true}));

  auto empty = source.blobs_exist({});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(SourceDefaults, BlobsExistStopsAtTheFirstError) {
  BlobOnlySource source;
  source.failing = hash_of(2);
  auto answers = source.blobs_exist({hash_of(1), hash_of(2), hash_of(3)});
  ASSERT_FALSE(answers.has_value());
  EXPECT_EQ(answers.error().message(), "down");
  EXPECT_EQ(source.reads, 2);
}

TEST(SourceDefaults, ChangeCountersRepeatTheAccountCounter) {
  BlobOnlySource source;
  auto counters = source.change_counters(7, 42);
  ASSERT_TRUE(counters.has_value());
  for (uint64_t c : *counters) EXPECT_EQ(c, 42u);
}

// The operations an adapter must implement fail until it does: none of them
// may pass for a check made or data carried.
TEST(SourceDefaults, UnimplementedOperationsFailAsNotYetAvailable) {
  BlobOnlySource source;
  struct Case {
    model::Result<void> result;
    std::string_view message;
  };
  auto as_void = [](auto r) -> model::Result<void> {
    if (!r) return std::unexpected(r.error());
    return {};
  };
  const Case cases[] = {
      {source.check_sqlite_unchanged(), "checking that the source store is unchanged is not yet available for this source"},
      {as_void(source.account_pointers(1)), "reading the account pointers is not yet available for this source"},
      {as_void(source.share_notifications(1, std::nullopt, 10)),
       "reading the share notifications is not yet available for this source"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result.has_value()) << c.message;
    EXPECT_EQ(c.result.error().to_string(), "fatal error: " + std::string(c.message));
  }
}

// A target that implements only what every target must.
class MinimalTarget : public model::Target {
 public:
  model::Result<model::TargetState> inspect() override { return model::TargetState::empty(); }
  model::Result<void> prepare() override { return {}; }
  model::Result<bool> holds_own_claim() override { return true; }
  model::Result<std::optional<model::ClaimGeneration>> claim_generation() override { return std::nullopt; }
  model::Result<bool> swap_claim_generation(std::optional<model::ClaimGeneration>, model::ClaimGeneration) override {
    return true;
  }
  model::Result<std::vector<std::optional<platform::json::Json>>> read_registry(
      const std::vector<model::RegistryRef>&) override {
    return std::vector<std::optional<platform::json::Json>>{};
  }
  model::Result<std::vector<model::ReportItem>> write_registry(const std::vector<model::RegistryObject>&) override {
    return std::vector<model::ReportItem>{};
  }
  model::Result<void> start_server_stage() override { return {}; }
  model::Result<std::vector<model::ReportItem>> write_objects(uint32_t, const model::ObjectBatch&,
                                                              const model::KeptBlobs&, uint8_t) override {
    return std::vector<model::ReportItem>{};
  }
  model::Result<std::vector<uint32_t>> present_ids(uint32_t, model::Collection, const std::vector<uint32_t>&) override {
    return std::vector<uint32_t>{};
  }
  model::Result<void> wipe_account(uint32_t) override { return {}; }
  model::Result<void> apply_log_entries(uint32_t, model::LogKind, const std::vector<model::LogRow>&) override {
    return {};
  }
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>&) override {
    return std::vector<bool>{};
  }
  model::Result<void> write_blob(const model::BlobHash&, const model::Bytes&) override { return {}; }
  model::Result<std::vector<model::ReportItem>> finalize_account(uint32_t, const model::AccountCounters&) override {
    return std::vector<model::ReportItem>{};
  }
  model::Result<void> reopen_account(uint32_t, const model::LogPositions&) override { return {}; }
  model::Result<std::vector<model::ReportItem>> finalize(model::CategorySet) override {
    return std::vector<model::ReportItem>{};
  }
};

TEST(TargetDefaults, RaisingCountersFailsUntilTheTargetImplementsIt) {
  MinimalTarget target;
  model::AccountCounters counters;
  counters.change_counter = 9;
  auto r = target.raise_counters(3, counters);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_string(), "fatal error: raising the account counters is not yet available for this target");
}

TEST(TargetTypes, SharedDeletionDisplay) {
  model::SharedDeletion d{model::SharedDeletion::Kind::SearchIndex, 12, "email documents"};
  EXPECT_EQ(d.display(), "search index of account 12: email documents");
  d.kind = model::SharedDeletion::Kind::BlobStore;
  EXPECT_EQ(d.display(), "blob store of account 12: email documents");
}

TEST(TargetTypes, BlobHashHex) {
  model::BlobHash h{};
  h[0] = 0xab;
  h[31] = 0x01;
  EXPECT_EQ(model::blob_hash_hex(h), "ab" + std::string(60, '0') + "01");
}

}  // namespace
