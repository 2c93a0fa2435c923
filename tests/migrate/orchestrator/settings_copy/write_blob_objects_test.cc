#include "migrate/orchestrator/settings_copy/write_blob_objects.h"

#include <gtest/gtest.h>

#include "migrate/orchestrator/settings_copy/registry_doubles.h"
#include "v1/types/blob_id.h"

namespace {

using namespace tw::testing;
namespace settings_copy = migrate::orchestrator::settings_copy;

// A SpamTrainingSample referring to the blob of 32 bytes `b`.
model::RegistryObject sample(uint64_t id, uint8_t b) {
  v1::types::BlobId blob;
  blob.hash = hash_of(b);
  return {"x:SpamTrainingSample", id, {{"from", "a@example.org"}, {"subject", "Hi"}, {"blobId", blob.to_base32()}}};
}

// The 64 hexadecimal digits of a hash of 32 equal bytes.
std::string repeated_hex(std::string_view byte) {
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += byte;
  return hex;
}

state::RegistryUpsert prepared_row(const model::RegistryObject& object) {
  state::RegistryUpsert row;
  row.key = {object.kind, object.id};
  return row;
}

settings_copy::BlobObjects blob_objects_of(std::vector<model::RegistryObject> objects) {
  settings_copy::BlobObjects out;
  for (const auto& o : objects) out.rows.push_back(prepared_row(o));
  out.objects = std::move(objects);
  return out;
}

TEST(WriteBlobObjects, AnObjectWhoseBlobIsMissingIsReportedAndNotWritten) {
  for (const bool copies : {true, false}) {
    SCOPED_TRACE(copies ? "copying blobs" : "sharing the blob store");
    RegistryHarness h;
    h.copies_blobs = copies;
    if (copies)
      h.source->blobs[hash_of(1)] = {1, 2, 3};
    else
      h.target->blobs[hash_of(1)] = {1, 2, 3};
    auto ctx = h.run_context();
    ASSERT_TRUE(h.state->set_registry_pending({{"x:SpamTrainingSample", 1}, {"x:SpamTrainingSample", 2}}, {})
                    .await_reply());
    ASSERT_TRUE(settings_copy::write_blob_objects(*ctx, blob_objects_of({sample(1, 1), sample(2, 2)})));

    EXPECT_EQ(h.registry_target->registry.size(), 1u);
    EXPECT_TRUE(h.registry_target->registry.contains({"x:SpamTrainingSample", 1}));
    auto reports = h.state->report_rows(state::ReportFilter{}).await_reply();
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 1u);
    EXPECT_EQ((*reports)[0].message, "blob " + repeated_hex("02") + " is missing in the source; the object was not copied");
    EXPECT_EQ((*reports)[0].object_id, 2);
    auto rows = h.state->registry_objects_of_kind("x:SpamTrainingSample").await_reply();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].status, state::RegistryStatus::Ok);
    EXPECT_EQ((*rows)[1].status, state::RegistryStatus::Error);
    auto pending = h.state->registry_pending().await_reply();
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->empty());
  }
}

TEST(WriteBlobObjects, ASharedStoreIsAskedOnceAboutEachBlob) {
  RegistryHarness h;
  h.copies_blobs = false;
  std::vector<model::RegistryObject> objects;
  for (uint8_t b = 1; b <= 40; ++b) {
    objects.push_back(sample(b, b));
    if (b % 4 != 0) h.target->blobs[hash_of(b)] = {b};
  }
  objects.push_back(sample(41, 4));  // the same missing blob as object 4
  auto ctx = h.run_context();
  ASSERT_TRUE(settings_copy::write_blob_objects(*ctx, blob_objects_of(objects)));
  EXPECT_EQ(h.target->exist_calls.size(), 40u);
  EXPECT_EQ(h.registry_target->registry.size(), 30u);
  auto reports = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_TRUE(reports);
  EXPECT_EQ(reports->size(), 11u);
}

TEST(WriteBlobObjects, QuietObjectsRecordTheirFailureAgainAndNothingHandedOverDoesNothing) {
  RegistryHarness h;
  auto ctx = h.run_context();
  auto objects = blob_objects_of({sample(1, 1)});
  objects.quiet.insert({"x:SpamTrainingSample", 1});
  ASSERT_TRUE(settings_copy::write_blob_objects(*ctx, objects));
  // The object is still not copied: this run counts it as failed too.
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::Errors), 1u);
  auto reports = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_TRUE(reports);
  ASSERT_EQ(reports->size(), 1u);
  EXPECT_EQ((*reports)[0].severity, state::Severity::Error);
  auto rows = h.state->registry_objects_of_kind("x:SpamTrainingSample").await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].status, state::RegistryStatus::Error);

  RegistryHarness empty;
  ASSERT_TRUE(empty.state->set_registry_pending({{"x:SpamTrainingSample", 5}}, {}).await_reply());
  ASSERT_TRUE(settings_copy::write_blob_objects(*empty.context(), {}));
  EXPECT_EQ(empty.state->registry_pending().await_reply()->size(), 1u);
}

TEST(WriteBlobObjects, AnExistenceTestWithoutAnswerEndsTheStep) {
  class SilentTarget : public RegistryTarget {
   public:
    model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>&) override {
      return std::vector<bool>{};
    }
  };
  RegistryHarness h;
  h.target = std::make_shared<SilentTarget>();
  h.copies_blobs = false;
  auto result = settings_copy::write_blob_objects(*h.run_context(), blob_objects_of({sample(1, 3)}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().store_error().message(), "no existence answer for blob " + repeated_hex("03"));
}

// Which objects name a blob is the settings conversion's reading: without
// the run's converter the step fails instead of writing unchecked objects.
TEST(WriteBlobObjects, TheCheckNeedsTheRunsConverter) {
  RegistryHarness h;
  auto result = settings_copy::write_blob_objects(*h.context(), blob_objects_of({sample(1, 1)}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().store_error().message(), "the settings blob check needs the run's mapping engine");
  EXPECT_TRUE(h.registry_target->registry.empty());
}

}  // namespace
