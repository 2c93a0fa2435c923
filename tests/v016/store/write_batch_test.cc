#include "v016/store/write_batch.h"

#include <gtest/gtest.h>

#include "error_helpers.h"
#include "platform/codec/cursor.h"

namespace v016::store {
namespace {

using testing::hex;

// The seven sets of a change-log value, each sorted.
std::vector<std::vector<uint64_t>> decode_sets(ByteView value) {
  platform::codec::Cursor c(value);
  std::vector<uint64_t> counts;
  for (int i = 0; i < 7; ++i) counts.push_back(*c.read_leb128_u64());
  std::vector<std::vector<uint64_t>> sets(7);
  for (int i = 0; i < 7; ++i) {
    for (uint64_t n = 0; n < counts[i]; ++n) sets[i].push_back(*c.read_leb128_u64());
    std::sort(sets[i].begin(), sets[i].end());
  }
  EXPECT_TRUE(c.at_end());
  return sets;
}

std::vector<const Operation::Log*> logs(const WriteBatch& b) {
  std::vector<const Operation::Log*> out;
  for (const Operation& op : b.ops()) {
    if (const auto* l = std::get_if<Operation::Log>(&op.v)) out.push_back(l);
  }
  return out;
}

TEST(WriteBatchTest, Selectors) {
  WriteBatch b;
  b.with_account_id(1).with_account_id(1).with_collection(2).with_collection(2);
  b.with_document_id(3).with_document_id(3);
  EXPECT_EQ(b.ops().size(), 4u);
  EXPECT_EQ(b.op_count(), 0u);
  EXPECT_EQ(b.byte_count(), 0u);
}

TEST(WriteBatchTest, ChangeSetEncoding) {
  WriteBatch b;
  b.with_account_id(7).with_document_id(300);
  b.log_insert(1);
  b.serialize_changes();
  ASSERT_EQ(logs(b).size(), 1u);
  EXPECT_EQ(logs(b)[0]->collection, 1);
  EXPECT_EQ(logs(b)[0]->value, hex("00 00 00 00 01 00 00 AC 02"));
  EXPECT_EQ(b.changed_accounts(), (std::vector<uint32_t>{7}));
  EXPECT_EQ(ChangeLogKey::serialize(5, 7, 1), hex("00000007 01 0000000000000005"));
  EXPECT_EQ(ChangeSet{}.serialize(), hex("00 00 00 00 00 00 00"));
}

TEST(WriteBatchTest, ChangeSetRules) {
  WriteBatch b;
  b.log_update(1);  // no account: nothing
  b.with_account_id(1);
  b.log_update(1);  // no document: nothing
  b.log_child_update(2, 9);
  b.with_document_id(5);
  b.log_delete(1);
  b.log_insert(1);  // insert after delete: updated only
  b.with_document_id(6);
  b.log_insert(1, 2);
  b.log_delete(1, 2);  // delete after insert: both
  b.with_document_id(8);
  b.log_container_update(2);
  b.log_child_update(2, 8);
  b.log_container_delete(2);
  b.with_document_id(10);
  b.log_container_delete(2);
  b.log_container_insert(2);
  b.serialize_changes();
  auto l = logs(b);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]->collection, 2);  // collection 2 was logged first
  EXPECT_EQ(decode_sets(l[0]->value), (std::vector<std::vector<uint64_t>>{{}, {10}, {9}, {8}, {}, {}, {}}));
  const uint64_t prefixed = (uint64_t{2} << 32) | 6;
  EXPECT_EQ(decode_sets(l[1]->value), (std::vector<std::vector<uint64_t>>{{}, {}, {}, {}, {prefixed}, {5}, {prefixed}}));
}

TEST(WriteBatchTest, SerialisingSelectsEachAccount) {
  WriteBatch b;
  b.with_account_id(1).with_document_id(1);
  b.log_insert(0);
  b.with_account_id(2).with_document_id(1);
  b.log_insert(0);
  b.log_raw(200, {LogPart::Text{{'a'}}, LogPart::Text{{}}, LogPart::U64{1}, LogPart::U32Pair{2, 3}});
  b.serialize_changes();
  EXPECT_FALSE(b.has_pending_changes());
  EXPECT_EQ(b.changed_accounts(), (std::vector<uint32_t>{1, 2}));
  // ... AccountId(1), Log, AccountId(2), Log, Log.
  const auto& ops = b.ops();
  ASSERT_EQ(ops.size(), 9u);
  EXPECT_EQ(std::get<Operation::AccountId>(ops[4].v).account_id, 1u);
  EXPECT_EQ(std::get<Operation::AccountId>(ops[6].v).account_id, 2u);
  EXPECT_EQ(std::get<Operation::Log>(ops[8].v).value, hex("61 00 00 0000000000000001 00000002 00000003"));
  // Nothing pending: a second call appends nothing.
  b.serialize_changes();
  EXPECT_EQ(b.ops().size(), 9u);
}

TEST(WriteBatchTest, CommitPoints) {
  WriteBatch b;
  b.with_account_id(4).with_collection(1).with_document_id(1);
  b.log_insert(1);
  for (int i = 0; i < 1000; ++i) b.add_counter(ValueClass::CollectionCounter{}, 1);
  EXPECT_FALSE(b.commit_point_if_large());  // exactly 1000 does not cut
  b.add_counter(ValueClass::CollectionCounter{}, 1);
  EXPECT_TRUE(b.commit_point_if_large());
  EXPECT_EQ(b.op_count(), 0u);
  EXPECT_EQ(b.byte_count(), 0u);
  ASSERT_EQ(b.commit_points().size(), 1u);
  const std::size_t cut = b.commit_points()[0];
  // The pending row went into the first chunk; the next one starts with the
  // account and collection selectors.
  EXPECT_TRUE(std::holds_alternative<Operation::Log>(b.ops()[cut - 1].v));
  EXPECT_EQ(std::get<Operation::AccountId>(b.ops()[cut].v).account_id, 4u);
  EXPECT_EQ(std::get<Operation::Collection>(b.ops()[cut + 1].v).collection, 1);
  EXPECT_EQ(b.ops().size(), cut + 2);
  auto chunks = b.chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), cut);
  EXPECT_EQ(chunks[1].size(), 2u);

  WriteBatch bytes;
  bytes.set(ValueClass::Any{'t', {1}}, Bytes(5'000'000 - 1, 0));
  EXPECT_FALSE(bytes.commit_point_if_large());  // 5,000,000 bytes exactly
  bytes.set(ValueClass::Any{'t', {}}, {});
  EXPECT_FALSE(bytes.commit_point_if_large());
  bytes.set(ValueClass::Any{'t', {2}}, {});
  EXPECT_TRUE(bytes.commit_point_if_large());
}

TEST(WriteBatchTest, NextIdCountsTheKeyAndSixteenBytes) {
  WriteBatch ids;
  ids.next_id(RegistryClass::IdCounter{11});
  EXPECT_EQ(ids.byte_count(), 3u + 16);
  EXPECT_EQ(ids.op_count(), 1u);
}

}  // namespace
}  // namespace v016::store
