// The write cycle the object writers share: the batch-cut rule, index item
// equality and the walk over a changed object's items.
#include <gtest/gtest.h>

#include "target_v1/write_context.h"
#include "v1/email/archived_values.h"
#include "v1/email/index_items.h"

namespace target_v1::writer {
namespace {

using v1::common::storage::IndexItem;
using v1::common::storage::IndexValue;
namespace item = v1::common::storage::item;

TEST(FinishObject, TheBudgetCutsByWeightAndTheStoreCountsCutBySize) {
  // A budget of 0 counts as 1: every object ends a transaction.
  ObjectWriteBatch every = new_batch(0, 7);
  EXPECT_EQ(every.budget, 1u);
  for (int i = 0; i < 3; ++i) finish_object(every, 256);
  EXPECT_EQ(every.batch.commit_points().size(), 3u);
  EXPECT_EQ(every.finished, 3u);

  // The default budget is reached by the weight of 15,625 objects.
  ObjectWriteBatch by_weight = new_batch(std::nullopt, 7);
  for (int i = 0; i < 15'624; ++i) finish_object(by_weight, 256);
  EXPECT_TRUE(by_weight.batch.commit_points().empty());
  finish_object(by_weight, 256);
  EXPECT_EQ(by_weight.batch.commit_points().size(), 1u);
  EXPECT_EQ(by_weight.weight, 0u);

  // An object taking the transaction past 1000 operations ends it; the
  // weight goes on, and the next transaction selects account and
  // collection again.
  ObjectWriteBatch by_ops = new_batch(std::nullopt, 7);
  select_object(by_ops, model::Collection::Mailbox, 1);
  for (int i = 0; i < 1000; ++i) by_ops.batch.index(1, {1}, true);
  finish_object(by_ops, 256);
  EXPECT_TRUE(by_ops.batch.commit_points().empty());
  by_ops.batch.index(1, {2}, true);
  finish_object(by_ops, 256);
  ASSERT_EQ(by_ops.batch.commit_points().size(), 1u);
  EXPECT_EQ(by_ops.weight, 512u);
  const auto& ops = by_ops.batch.ops();
  const std::size_t cut = by_ops.batch.commit_points()[0].ops;
  ASSERT_EQ(ops.size(), cut + 2);
  EXPECT_EQ(std::get<v1::store::OpAccountId>(ops[cut]).account_id, 7u);
  EXPECT_EQ(std::get<v1::store::OpCollection>(ops[cut + 1]).collection, 1);
}

TEST(IndexItemsEqual, ComparesStructureAndItemBytesByContent) {
  const v1::store::BlobHash hash{};
  v1::store::BlobHash other_hash{};
  other_hash[31] = 1;
  struct Case {
    const char* what;
    IndexItem a;
    IndexItem b;
    bool equal;
  };
  const Case cases[] = {
      {"8-byte number and the same bytes", item::Index{3, IndexValue::u64(0x0102030405060708)},
       item::Index{3, IndexValue::bytes({1, 2, 3, 4, 5, 6, 7, 8})}, true},
      {"4-byte number and other bytes", item::Index{3, IndexValue::u32(1)},
       item::Index{3, IndexValue::bytes({0, 0, 0, 2})}, false},
      {"none and zero bytes", item::Index{3, IndexValue::none()}, item::Index{3, IndexValue::bytes({})}, true},
      {"other field", item::Index{3, IndexValue::u32(1)}, item::Index{4, IndexValue::u32(1)}, false},
      {"quota 10 and 11", item::Quota{10}, item::Quota{11}, false},
      {"blob hashes differing in the last byte", item::Blob{1, hash}, item::Blob{1, other_hash}, false},
      {"change items both without value", item::LogItem{5, std::nullopt}, item::LogItem{5, std::nullopt}, true},
      {"change items, one with a value", item::LogItem{5, std::nullopt},
       item::LogItem{5, v1::store::DocumentRef::literal(0)}, false},
      {"change items, known id and slot", item::LogItem{5, v1::store::DocumentRef::literal(3)},
       item::LogItem{5, v1::store::DocumentRef::assigned(3)}, false},
      {"shares in another order", item::Acl{{{1, 2}, {3, 4}}}, item::Acl{{{3, 4}, {1, 2}}}, false},
      {"other kinds", item::Quota{10}, item::Counter{10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index_items_equal(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(index_items_equal(c.b, c.a), c.equal) << c.what << " (swapped)";
  }
}

std::vector<IndexItem> mailbox_items(const v1::email::MailboxValue& value, v1::store::Bytes& keep) {
  keep = *v1::email::archive_value(value);
  auto view = v1::email::ArchivedMailbox::view(keep);
  EXPECT_TRUE(view);
  return v1::email::mailbox_index_items(*view);
}

TEST(UpdateIndexItems, AMailboxWhoseSortOrderChangedRewritesNoEntry) {
  v1::email::MailboxValue before;
  before.name = "Box";
  before.access = {{9, 3}};
  v1::email::MailboxValue after = before;
  after.number = 4;
  v1::store::Bytes old_bytes;
  v1::store::Bytes new_bytes;
  ObjectWriteBatch batch = new_batch(std::nullopt, 7);
  select_object(batch, model::Collection::Mailbox, 3);
  const std::size_t before_walk = batch.batch.ops().size();
  update_index_items(batch, Principal{7, std::nullopt}, mailbox_items(before, old_bytes), mailbox_items(after, new_bytes));
  EXPECT_EQ(batch.batch.ops().size(), before_walk) << "no index, grant or name operation";

  // The container change is logged again (extension of container updates).
  batch.batch.commit_point();
  std::vector<v1::store::Bytes> logged;
  for (const auto& op : batch.batch.ops()) {
    if (const auto* log = std::get_if<v1::store::OpLog>(&op)) logged.push_back(std::get<v1::store::Bytes>(log->value));
  }
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], (v1::store::Bytes{0x02, 0x01, 0x03}));

  // A renamed mailbox replaces its name entry.
  after.name = "Other";
  ObjectWriteBatch renamed = new_batch(std::nullopt, 7);
  select_object(renamed, model::Collection::Mailbox, 3);
  const std::size_t before_rename = renamed.batch.ops().size();
  update_index_items(renamed, Principal{7, std::nullopt}, mailbox_items(before, old_bytes),
                     mailbox_items(after, new_bytes));
  EXPECT_GT(renamed.batch.ops().size(), before_rename);
}

TEST(UpdateIndexItems, ASubmissionWhoseDeliveryChangedOnlyLogsTheItemAgain) {
  v1::email::SubmissionValue before;
  before.ids = {1, 2, 3};
  before.time = 1700000000;
  before.sender.email = "jane@example.org";
  before.delivery = {{"bob@example.org", "250 ok", 0, 0}};
  v1::email::SubmissionValue after = before;
  after.delivery[0].delivered = 1;
  const auto items_of = [](const v1::email::SubmissionValue& v, v1::store::Bytes& keep) {
    keep = *v1::email::archive_value(v);
    auto view = v1::email::ArchivedSubmission::view(keep);
    EXPECT_TRUE(view);
    return v1::email::submission_index_items(*view);
  };
  v1::store::Bytes old_bytes;
  v1::store::Bytes new_bytes;
  ObjectWriteBatch batch = new_batch(std::nullopt, 7);
  select_object(batch, model::Collection::EmailSubmission, 4);
  const std::size_t before_walk = batch.batch.ops().size();
  const std::size_t counted = batch.batch.op_count();
  update_index_items(batch, Principal{7, std::nullopt}, items_of(before, old_bytes), items_of(after, new_bytes));
  EXPECT_EQ(batch.batch.ops().size(), before_walk);
  EXPECT_EQ(batch.batch.op_count(), counted);
  EXPECT_TRUE(batch.batch.pending().empty()) << "the counter item is unchanged";
  batch.batch.commit_point();
  std::size_t logs = 0;
  for (const auto& op : batch.batch.ops()) {
    if (const auto* log = std::get_if<v1::store::OpLog>(&op)) {
      ++logs;
      EXPECT_EQ(log->collection, 6);
      // A pair update (flag 0x20) of the item without a parent.
      EXPECT_EQ(std::get<v1::store::Bytes>(log->value), (v1::store::Bytes{0x20, 0x01, 0x04}));
    }
  }
  EXPECT_EQ(logs, 1u);
}

}  // namespace
}  // namespace target_v1::writer
