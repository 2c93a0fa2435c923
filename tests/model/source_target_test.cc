#include <gtest/gtest.h>

#include <map>

#include "model/source.h"
#include "model/target.h"

namespace {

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

model::BlobHash hash_of(uint8_t b) {
  model::BlobHash h{};
  h.fill(b);
  return h;
}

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

TEST(SourceDefaults, ASourceWithoutAFileIdentityHasNothingToCheck) {
  BlobOnlySource source;
  EXPECT_TRUE(source.check_sqlite_unchanged().has_value());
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
