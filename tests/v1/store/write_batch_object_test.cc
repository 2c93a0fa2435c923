#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

using support::hex;
using support::text_bytes;

template <class T>
std::vector<const T*> object_ops_of(const WriteBatch& b) {
  std::vector<const T*> out;
  for (const auto& op : b.ops()) {
    if (const T* t = std::get_if<T>(&op)) out.push_back(t);
  }
  return out;
}

ObjectWrite object_write(uint32_t account, uint8_t collection) {
  ObjectWrite w;
  w.account_id = account;
  w.collection = collection;
  return w;
}

int64_t pending_delta(const WriteBatch& b, const CounterKey& key) {
  for (const auto& p : b.pending()) {
    if (p.key == key) return p.delta;
  }
  return 0;
}

// The change-log values the batch writes at its next commit point, by
// change-log collection.
std::vector<std::pair<uint8_t, Bytes>> change_log_values(WriteBatch& b) {
  b.commit_point();
  std::vector<std::pair<uint8_t, Bytes>> out;
  for (const OpLog* log : object_ops_of<OpLog>(b)) out.emplace_back(log->collection, std::get<Bytes>(log->value));
  return out;
}

TEST(WriteObject, NothingHappensWithoutAValueOrWithoutAStoredOneToDelete) {
  WriteBatch absent;
  ASSERT_TRUE(absent.write_object(object_write(1, 9), 7));

  WriteBatch deleted;
  ObjectWrite w = object_write(1, 9);
  w.value = ObjectWrite::Delete{};
  w.change_kind = 2;
  ASSERT_TRUE(deleted.write_object(w, 7));

  for (const WriteBatch* b : {&absent, &deleted}) {
    EXPECT_TRUE(b->ops().empty());
    EXPECT_EQ(b->op_count(), 0u);
    EXPECT_EQ(b->bytes(), 0u);
    EXPECT_FALSE(b->account());
    EXPECT_EQ(b->collection(), 255);
    EXPECT_TRUE(b->pending().empty());
  }
}

TEST(WriteObject, DeletingAStoredValueAssertsClearsAndMovesBothQuotas) {
  WriteBatch b;
  ObjectWrite w = object_write(4, 11);
  w.value = ObjectWrite::Delete{};
  w.previous_present = true;
  w.previous_size = 300;
  w.previous_check = 0xDEADBEEF;
  w.tenant_flag = 1;
  w.tenant_id = 12;
  ASSERT_TRUE(b.write_object(w, 7));

  ASSERT_EQ(b.ops().size(), 5u);
  EXPECT_EQ(std::get<OpAccountId>(b.ops()[0]).account_id, 4u);
  EXPECT_EQ(std::get<OpCollection>(b.ops()[1]).collection, 11);
  EXPECT_EQ(std::get<OpDocumentId>(b.ops()[2]).document, DocumentRef::literal(7));
  const auto& assertion = std::get<OpAssertValue>(b.ops()[3]);
  EXPECT_EQ(assertion.value_class, ValueClass(Property{50}));
  EXPECT_EQ(assertion.assertion, AssertValue::archive_check(0xDEADBEEF, AssertValue::ArchiveForm::Plain));
  const auto& cleared = std::get<OpValue>(b.ops()[4]);
  EXPECT_EQ(cleared.value_class, ValueClass(Property{50}));
  EXPECT_TRUE(std::holds_alternative<OpClear>(cleared.op));

  EXPECT_EQ(pending_delta(b, CounterKey::account(4)), -300);
  EXPECT_EQ(pending_delta(b, CounterKey::tenant(12)), -300);
  // Assert, clear and the two folded counters.
  EXPECT_EQ(b.op_count(), 4u);
}

TEST(WriteObject, ANewValueIsSealedAssertedAbsentAndCountedOnce) {
  WriteBatch b;
  ObjectWrite w = object_write(4, 0);
  w.value = text_bytes("abc");
  ASSERT_TRUE(b.write_object(w, 9));

  const auto values = object_ops_of<OpValue>(b);
  ASSERT_EQ(values.size(), 1u);
  const uint32_t check = static_cast<uint32_t>(platform::hash::xxh3_64("abc"));
  Bytes expected = hex("61 62 63");
  for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(static_cast<uint8_t>(check >> shift));
  expected.push_back(0xA0);
  EXPECT_EQ(std::get<OpSet>(values[0]->op).bytes, expected);
  EXPECT_EQ(object_ops_of<OpAssertValue>(b)[0]->assertion, AssertValue::absent());
  EXPECT_EQ(pending_delta(b, CounterKey::account(4)), 8);
  EXPECT_EQ(b.bytes(), ValueClass(Property{50}).serialized_size() + 8 + ValueClass(QuotaUsed{}).serialized_size() + 8);
}

TEST(WriteObject, AReplacementOfTheSameStoredSizeMovesNoCounter) {
  WriteBatch b;
  ObjectWrite w = object_write(4, 11);
  w.value = Bytes(295, 0x41);  // 295 + check 4 + marker 1 = 300 stored bytes
  w.previous_present = true;
  w.previous_size = 300;
  w.tenant_flag = 1;
  ASSERT_TRUE(b.write_object(w, 7));
  EXPECT_TRUE(b.pending().empty());
}

TEST(WriteObject, OnlyValuesOfAtLeast1024BytesMayBeCompressed) {
  for (const std::size_t size : {std::size_t{1023}, std::size_t{1024}}) {
    WriteBatch b;
    ObjectWrite w = object_write(1, 11);
    w.value = Bytes(size, 0);
    ASSERT_TRUE(b.write_object(w, 1));
    const Bytes& stored = std::get<OpSet>(object_ops_of<OpValue>(b)[0]->op).bytes;
    if (size == 1023) {
      EXPECT_EQ(stored.size(), 1028u);
      EXPECT_EQ(stored.back(), 0xA0);
    } else {
      EXPECT_LT(stored.size(), 1024u);
      EXPECT_EQ(stored.back(), 0xA8);
    }
  }
}

TEST(WriteObject, AnItemIsRecordedOnceAndNotBesideItsInsertion) {
  // Item 7 of parent 5 in collection 9 (change-log collection 2): one
  // extension entry (80, which 02, one id) however often it is written.
  WriteBatch twice;
  ObjectWrite w = object_write(3, 9);
  w.value = text_bytes("x");
  w.change_kind = 0;
  w.parent_id = 5;
  ASSERT_TRUE(twice.write_object(w, 7));
  ASSERT_TRUE(twice.write_object(w, 7));
  const auto logged = change_log_values(twice);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, 2);
  EXPECT_EQ(logged[0].second, hex("80 02 01 87 80 80 80 50"));

  // Already inserted in this batch: the insertion alone (flag 10).
  WriteBatch inserted;
  inserted.with_account_id(3).with_collection(9).with_document(7);
  inserted.log_insert(2, DocumentRef::literal(5));
  ASSERT_TRUE(inserted.write_object(w, 7));
  EXPECT_EQ(change_log_values(inserted)[0].second, hex("10 01 87 80 80 80 50"));
}

TEST(WriteObject, ChangeKindsGiveItemContainerOrNoEntries) {
  struct Case {
    uint32_t change_kind;
    uint8_t collection;
    uint8_t sync;
    const char* value;  // empty: no change-log entry
  };
  const Case cases[] = {
      {2, 9, 2, "80 02 01 07"},   // an item without parent
      {3, 1, 0, "80 01 01 07"},   // a container (mailbox)
      {3, 14, 10, "80 01 01 07"}, // collections above 13 log under 10
      {4, 9, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change_kind);
    WriteBatch b;
    ObjectWrite w = object_write(3, c.collection);
    w.value = text_bytes("x");
    w.change_kind = c.change_kind;
    ASSERT_TRUE(b.write_object(w, 7));
    const auto logged = change_log_values(b);
    if (std::string_view(c.value).empty()) {
      EXPECT_TRUE(logged.empty());
      continue;
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, c.sync);
    EXPECT_EQ(logged[0].second, hex(c.value));
  }
}

TEST(WriteObject, TheEarlierSelectorsAreRestored) {
  WriteBatch b;
  b.with_account_id(1).with_collection(3).with_document(9);
  ObjectWrite w = object_write(2, 9);
  w.value = text_bytes("x");
  ASSERT_TRUE(b.write_object(w, 7));
  EXPECT_EQ(b.account(), 1u);
  EXPECT_EQ(b.collection(), 3);
  EXPECT_EQ(b.document(), DocumentRef::literal(9));
  const auto& ops = b.ops();
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(std::get<OpAccountId>(ops[ops.size() - 3]).account_id, 1u);
  EXPECT_EQ(std::get<OpCollection>(ops[ops.size() - 2]).collection, 3);
  EXPECT_EQ(std::get<OpDocumentId>(ops.back()).document, DocumentRef::literal(9));
  // The quota moved under the object's account.
  EXPECT_EQ(pending_delta(b, CounterKey::account(2)), 6);
}

TEST(WriteObject, ObjectCollectionsMapToTheirChangeLogCollections) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0},  {1, 0},  {2, 1},  {3, 5},  {4, 6},   {5, 7},  {6, 10}, {7, 10},
                                               {8, 2},  {9, 2},  {10, 3}, {11, 3}, {12, 4},  {13, 8}, {14, 10},
                                               {255, 10}};
  for (const auto& [collection, sync] : cases) EXPECT_EQ(object_sync_collection(collection), sync) << int(collection);
}

TEST(WriteBatchAdd, MergedSumsRecountAfterReturningToZero) {
  WriteBatch b;
  b.with_account_id(1);
  b.add(QuotaUsed{}, 5).add(QuotaUsed{}, -5);
  EXPECT_EQ(pending_delta(b, CounterKey::account(1)), 0);
  EXPECT_EQ(b.op_count(), 1u);
  b.add(QuotaUsed{}, 3);
  EXPECT_EQ(b.op_count(), 2u);
  b.add(CollectionCounter{}, 1).add(CollectionCounter{}, 1);
  EXPECT_EQ(object_ops_of<OpValue>(b).size(), 2u);
}

}  // namespace
}  // namespace v1::store
