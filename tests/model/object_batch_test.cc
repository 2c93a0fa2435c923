#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "model/kept_blobs.h"
#include "model/object_batch.h"
#include "support/blob_hash.h"

namespace {

using support::hash_of;

using model::Collection;
using model::ObjectBatch;
using model::ObjectKind;
using model::SourceObject;

// An object that carries every fact a kind may count: a blob of 1000
// bytes, content, and variable-length fields of 10 and 20 bytes.
SourceObject full_object(uint32_t id) {
  SourceObject o(id, true);
  o.blob = hash_of(static_cast<uint8_t>(id));
  o.blob_size = 1000;
  o.field_lengths = {10, 20};
  return o;
}

ObjectBatch batch_of(ObjectKind kind, std::vector<SourceObject> objects) {
  ObjectBatch b = ObjectBatch::of_kind(kind);
  b.objects = std::move(objects);
  return b;
}

struct KindRow {
  ObjectKind kind;
  uint8_t collection;
  // The estimate of full_object.
  uint64_t estimate;
  bool refers_to_blob;
};

// The kinds in their order, with collection, size estimate and blob.
constexpr std::array<KindRow, model::OBJECT_KIND_COUNT> kKinds = {{
    {ObjectKind::Mailbox, 1, 256, false},
    {ObjectKind::Calendar, 8, 256, false},
    {ObjectKind::AddressBook, 10, 256, false},
    {ObjectKind::FileNode, 12, 256, true},
    {ObjectKind::Identity, 3, 256 + 10 + 20, false},
    {ObjectKind::SieveScript, 5, 256 + 1000, true},
    {ObjectKind::Email, 0, 256 + 1000 + 10, true},
    {ObjectKind::EmailSubmission, 4, 256, false},
    {ObjectKind::CalendarEvent, 9, 256 + 2 * 10, false},
    {ObjectKind::CalendarEventNotification, 13, 256 + 2 * 10, false},
    {ObjectKind::ContactCard, 11, 256 + 2 * 10, false},
}};

TEST(ObjectBatch, EachKindHasItsCollectionEstimateAndBlob) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    const KindRow& row = kKinds[i];
    SCOPED_TRACE(static_cast<int>(row.kind));
    EXPECT_EQ(static_cast<std::size_t>(row.kind), i);
    EXPECT_EQ(static_cast<uint8_t>(model::kind_collection(row.kind)), row.collection);
    EXPECT_EQ(model::kind_of(static_cast<Collection>(row.collection)), row.kind);
    ObjectBatch b = batch_of(row.kind, {full_object(7)});
    EXPECT_EQ(b.estimated_bytes(), row.estimate);
    EXPECT_EQ(b.blob_refs().size(), row.refers_to_blob ? 1u : 0u);
    if (row.refers_to_blob) {
      EXPECT_EQ(b.blob_refs()[0], (model::BlobRef{hash_of(7), 1000}));
      EXPECT_EQ(b.blob_ids(), (std::vector<std::pair<model::BlobHash, uint32_t>>{{hash_of(7), 7}}));
    }
  }
}

TEST(ObjectBatch, ThreadsPushSubscriptionsAndPrincipalsHaveNoKind) {
  for (Collection c : {Collection::Thread, Collection::PushSubscription, Collection::Principal})
    EXPECT_EQ(model::kind_of(c), std::nullopt);
}

TEST(ObjectBatch, AnEmptyBatchFitsNothingWeighsNothingAndRefersToNoBlob) {
  ObjectBatch b = ObjectBatch::of_kind(ObjectKind::Email);
  EXPECT_EQ(b.count_fitting(1000, 1000), 0u);
  EXPECT_EQ(b.estimated_bytes(), 0u);
  EXPECT_TRUE(b.blob_refs().empty());
  EXPECT_TRUE(b.blob_ids().empty());
  EXPECT_EQ(b.last_id(), std::nullopt);
}

TEST(ObjectBatch, CountFittingCases) {
  auto mailboxes = [](uint32_t n) {
    ObjectBatch b = ObjectBatch::of_kind(ObjectKind::Mailbox);
    for (uint32_t id = 1; id <= n; ++id) b.objects.emplace_back(id, false);
    return b;
  };
  struct Case {
    const char* name;
    uint32_t objects;
    uint64_t ops;
    uint64_t bytes;
    std::size_t fitting;
  };
  const Case cases[] = {
      {"five mailboxes in 1000 bytes: a fourth would make 1024", 5, 1000, 1000, 3},
      {"exactly at the byte limit", 5, 1000, 768, 3},
      {"an operation limit of 0 counts as 1", 5, 0, 1'000'000, 1},
      {"the operation limit caps the count", 5, 2, 1'000'000, 2},
      {"one object above the byte limit still fits", 1, 1000, 1, 1},
      {"the first object always fits", 5, 1000, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mailboxes(c.objects).count_fitting(c.ops, c.bytes), c.fitting);
  }
}

TEST(ObjectBatch, EstimatesSaturate) {
  SourceObject huge(1, true);
  huge.blob_size = UINT64_MAX - 10;
  ObjectBatch b = batch_of(ObjectKind::Email, {huge, huge});
  EXPECT_EQ(ObjectBatch::object_estimate(ObjectKind::Email, huge), UINT64_MAX);
  EXPECT_EQ(b.estimated_bytes(), UINT64_MAX);
  EXPECT_EQ(b.count_fitting(10, UINT64_MAX), 2u);
  EXPECT_EQ(b.count_fitting(10, UINT64_MAX - 1), 1u);
}

TEST(ObjectBatch, SplitOffKeepsTheOrderOnBothSides) {
  auto five = [] {
    ObjectBatch b = ObjectBatch::of_kind(ObjectKind::Identity);
    for (uint32_t id : {4u, 8u, 15u, 16u, 23u}) b.objects.emplace_back(id, false);
    return b;
  };
  auto ids = [](const ObjectBatch& b) {
    std::vector<uint32_t> out;
    b.ids(out);
    return out;
  };
  ObjectBatch b = five();
  ObjectBatch rest = b.split_off(2);
  EXPECT_EQ(ids(b), (std::vector<uint32_t>{4, 8}));
  EXPECT_EQ(ids(rest), (std::vector<uint32_t>{15, 16, 23}));
  EXPECT_EQ(rest.collection, Collection::Identity);
  EXPECT_EQ(rest.last_id(), 23u);

  b = five();
  rest = b.split_off(0);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(rest.size(), 5u);

  b = five();
  rest = b.split_off(5);
  EXPECT_EQ(b.size(), 5u);
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(rest.kind(), ObjectKind::Identity);
}

TEST(ObjectBatch, FoldersReferToNoBlobAndAreRemovedFromFileNodeBatchesOnly) {
  SourceObject folder_a(1, false);
  SourceObject folder_b(2, false);
  folder_b.blob = hash_of(2);  // ignored: a folder has no content
  SourceObject file = full_object(3);
  ObjectBatch files = batch_of(ObjectKind::FileNode, {folder_a, folder_b, file});
  EXPECT_EQ(files.blob_refs(), (std::vector<model::BlobRef>{{hash_of(3), 1000}}));
  files.remove_folders();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.objects[0].document_id, 3u);

  ObjectBatch mailboxes = batch_of(ObjectKind::Mailbox, {folder_a, folder_b});
  mailboxes.remove_folders();
  EXPECT_EQ(mailboxes.size(), 2u);
}

TEST(ObjectBatch, ObjectsSharingABlobEachGiveAReference) {
  SourceObject a = full_object(1);
  SourceObject b = full_object(2);
  b.blob = a.blob;
  ObjectBatch batch = batch_of(ObjectKind::Email, {a, b});
  EXPECT_EQ(batch.blob_ids(),
            (std::vector<std::pair<model::BlobHash, uint32_t>>{{hash_of(1), 1}, {hash_of(1), 2}}));
  batch.retain([](const SourceObject& o) { return o.document_id != 1; });
  EXPECT_EQ(batch.blob_ids(), (std::vector<std::pair<model::BlobHash, uint32_t>>{{hash_of(1), 2}}));
}

TEST(KeptBlobs, SortedByHashOnePerHashWithTheirTotal) {
  model::KeptBlobs kept({{hash_of(9), model::make_bytes({1, 2, 3})},
                         {hash_of(2), model::make_bytes({4})},
                         {hash_of(9), model::make_bytes({5, 6})}});
  ASSERT_EQ(kept.entries().size(), 2u);
  EXPECT_EQ(kept.entries()[0].first, hash_of(2));
  EXPECT_EQ(kept.entries()[1].first, hash_of(9));
  EXPECT_EQ(kept.total_bytes(), 4u);
  ASSERT_NE(kept.find(hash_of(9)), nullptr);
  EXPECT_EQ(**kept.find(hash_of(9)), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(kept.find(hash_of(5)), nullptr);
  EXPECT_TRUE(model::KeptBlobs().empty());
}

}  // namespace
