#include <gtest/gtest.h>

#include "job_fakes.h"
#include "migrate/orchestrator/job/batch_writer.h"

namespace job = migrate::orchestrator::job;
using model::Collection;
using tw::testing::JobHarness;
using tw::testing::make_job;

namespace {

std::vector<std::size_t> write_sizes(tw::testing::JobTarget& t) {
  std::vector<std::size_t> out;
  for (const auto& w : t.writes) out.push_back(w.first.size());
  return out;
}

// Five mailboxes weigh 256 bytes each.
struct LimitCase {
  const char* name;
  uint64_t batch_bytes;
  std::optional<uint64_t> target_limit;
  std::vector<std::size_t> writes;
};

const LimitCase kLimitCases[] = {
    {"the target's smaller limit cuts the chunks", 1'000'000, 600, {2, 2, 1}},
    {"the smaller --batch-bytes cuts the chunks", 600, 1'000'000, {2, 2, 1}},
    {"without a target limit --batch-bytes alone applies", 1'000'000, std::nullopt, {5}},
    {"a target limit of 0 counts as 1: one object per chunk", 1'000'000, 0, {1, 1, 1, 1, 1}},
    {"a --batch-bytes of 0 counts as 1", 0, std::nullopt, {1, 1, 1, 1, 1}},
};

TEST(ChunkLimits, ThePageWriterTakesTheSmallerOfBatchBytesAndTheTargetLimit) {
  for (const auto& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    JobHarness h;
    auto settings = tw::testing::test_settings();
    settings.batch_bytes = c.batch_bytes;
    h.tgt->byte_limit = c.target_limit;
    auto ctx = h.context(settings);
    auto j = make_job(*ctx, 4, 10);
    ASSERT_TRUE(job::write_page(j, h.src->batch(Collection::Mailbox, {1, 2, 3, 4, 5}), job::WriteMode::Present, {}));
    EXPECT_EQ(write_sizes(*h.tgt), c.writes);
  }
}

TEST(ChunkLimits, ACollectionCopiedFromTheIdListingStaysWithinTheTargetLimit) {
  JobHarness h;
  h.tgt->byte_limit = 600;
  auto ctx = h.context();
  for (uint32_t id = 1; id <= 5; ++id) h.src->documents[{4, Collection::Mailbox}].insert(id);
  auto j = make_job(*ctx, 4, 10);
  ASSERT_TRUE(job::copy_collection_full(10, j, Collection::Mailbox, false));
  EXPECT_EQ(write_sizes(*h.tgt), (std::vector<std::size_t>{2, 2, 1}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST(ChunkLimits, ChangeLogChunksStayWithinTheTargetLimit) {
  // A row with one id weighs 16 bytes: two fit in 40.
  for (auto [limit, chunks] : {std::pair{std::optional<uint64_t>(40), std::vector<std::size_t>{2, 2, 1}},
                               std::pair{std::optional<uint64_t>(), std::vector<std::size_t>{5}}}) {
    JobHarness h;
    h.tgt->byte_limit = limit;
    auto ctx = h.context();
    for (uint64_t id = 1; id <= 5; ++id) {
      model::LogRow r;
      r.change_id = id;
      r.kind = model::LogKind::Email;
      r.changes.inserted = {id};
      h.src->logs[{4, model::LogKind::Email}].push_back(r);
    }
    auto j = make_job(*ctx, 4, 10);
    ASSERT_TRUE(job::replay_changelog(j));
    EXPECT_EQ(h.tgt->applied_chunks, chunks);
  }
}

TEST(KeptBlobs, TheCopiedContentsReachTheTargetWriteOfTheirBatch) {
  JobHarness h;
  auto ctx = h.context();
  h.src->blobs[tw::testing::hash_of(1)] = {1, 2, 3};
  h.src->blobs[tw::testing::hash_of(2)] = {4, 5, 6};
  h.src->blob_of = {{1, tw::testing::hash_of(2)}, {2, tw::testing::hash_of(1)}, {3, tw::testing::hash_of(2)}};
  ASSERT_TRUE(job::write_batch(*ctx, 4, h.src->batch(Collection::Email, {1, 2, 3}), job::WriteMode::New, {}));
  ASSERT_EQ(h.tgt->kept_seen.size(), 1u);
  const std::map<model::BlobHash, std::vector<uint8_t>> expected = {{tw::testing::hash_of(1), {1, 2, 3}},
                                                                    {tw::testing::hash_of(2), {4, 5, 6}}};
  EXPECT_EQ(h.tgt->kept_seen[0], expected);

  // Every piece of a split batch is handed the same contents.
  h.tgt->refuse = [](const std::vector<uint32_t>& ids) -> std::optional<model::Error> {
    if (ids.size() > 1) return model::Error(model::ErrorClass::BatchTooLarge, "too big");
    return std::nullopt;
  };
  h.tgt->kept_seen.clear();
  h.tgt->blobs.clear();
  ASSERT_TRUE(job::write_batch(*ctx, 4, h.src->batch(Collection::Email, {1, 2}), job::WriteMode::MaybePresent, {}));
  ASSERT_EQ(h.tgt->kept_seen.size(), 2u);
  EXPECT_EQ(h.tgt->kept_seen[0], expected);
  EXPECT_EQ(h.tgt->kept_seen[1], expected);
}

TEST(KeptBlobs, ABatchWithoutBlobsHandsNoContents) {
  JobHarness h;
  auto ctx = h.context();
  ASSERT_TRUE(job::write_batch(*ctx, 4, h.src->batch(Collection::Mailbox, {1, 2}), job::WriteMode::New, {}));
  ASSERT_EQ(h.tgt->kept_seen.size(), 1u);
  EXPECT_TRUE(h.tgt->kept_seen[0].empty());
  EXPECT_TRUE(h.tgt->exist_calls.empty());
}

TEST(KeptBlobs, ATargetSharingTheSourceBlobStoreGetsNoCopiesAndNoContents) {
  JobHarness h;
  h.copies_blobs = false;
  auto ctx = h.context();
  h.src->blobs[tw::testing::hash_of(1)] = {1, 2, 3};
  h.src->blob_of = {{1, tw::testing::hash_of(1)}};
  ASSERT_TRUE(job::write_batch(*ctx, 4, h.src->batch(Collection::Email, {1}), job::WriteMode::New, {}));
  ASSERT_EQ(h.tgt->kept_seen.size(), 1u);
  EXPECT_TRUE(h.tgt->kept_seen[0].empty());
  EXPECT_TRUE(h.tgt->exist_calls.empty());
  EXPECT_TRUE(h.tgt->blobs.empty());
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1}));
}

}  // namespace
