#include "conformance.h"
#include "v1/store/ephemeral_store.h"

namespace v1::store {
namespace {

struct EphemeralFactory {
  Store make() { return Store(EphemeralStore::create()); }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(InMemory, StoreConformance, ::testing::Types<EphemeralFactory>);
}  // namespace testing

namespace {

using testing::context_keys;
using testing::event_name;

TEST(Store, KindNoneRefusesEveryOperation) {
  Store none;
  EXPECT_EQ(none.kind(), StoreKind::None);
  auto r = none.get_archive(ValueKey{1, 1, 1, Property{1}});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.not-configured");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy"}));
  EXPECT_FALSE(none.exists(ValueKey{}));
  EXPECT_FALSE(none.get_counter(ValueKey{}));
  EXPECT_FALSE(none.delete_range(RawKey{{1}, 't'}, RawKey{{2}, 't'}));
  WriteBatch b;
  auto c = none.commit(b);
  ASSERT_FALSE(c);
  EXPECT_EQ(event_name(c.error()), "store.not-configured");
  EXPECT_TRUE(context_keys(c.error()).empty());
}

TEST(Store, InMemoryRefusesQueries) {
  Store store(EphemeralStore::create());
  auto r = store.query("SELECT 1", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.not-supported");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy"}));
}

TEST(EphemeralStore, CounterOfSevenBytesFailsTheChunk) {
  auto backend = EphemeralStore::create();
  Store store(backend);
  WriteBatch seed;
  seed.with_account_id(1);
  seed.set(QuotaUsed{}, Bytes(7, 0));
  ASSERT_TRUE(store.commit(seed));
  WriteBatch b;
  b.with_account_id(1);
  b.counter(CounterKey::account(1)).delta = 1;
  auto r = store.commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"key", "value", "causedBy"}));
}

TEST(EphemeralStore, CounterBytesAreEightLittleEndianAndSaturate) {
  Store store(EphemeralStore::create());
  WriteBatch b;
  b.set(Raw{{0x09, 9}, 'n'}, {1, 2, 3, 4});
  b.set(Raw{{0x09, 8}, 'n'}, {5, 0, 0, 0, 0, 0, 0, 0});
  b.push_value(Raw{{0x07, 1}, 'n'}, OpAdd{std::numeric_limits<int64_t>::max()}, 8);
  b.push_value(Raw{{0x07, 1}, 'n'}, OpAdd{1}, 8);
  ASSERT_TRUE(store.commit(b));
  EXPECT_EQ(*store.get_counter(ValueKey{0, 0, 0, Raw{{0x09, 8}, 'n'}}), 5);
  EXPECT_EQ(*store.get_counter(ValueKey{0, 0, 0, Raw{{0x07, 1}, 'n'}}), std::numeric_limits<int64_t>::max());

  auto bad = store.get_counter(ValueKey{0, 0, 0, Raw{{0x09, 9}, 'n'}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(bad.error()), (std::vector<std::string>{"key", "value", "causedBy", "causedBy"}));
  EXPECT_EQ(testing::bytes_of(bad.error(), trc::Key::Key), (Bytes{0x09, 9}));
  EXPECT_EQ(testing::bytes_of(bad.error(), trc::Key::Value), (Bytes{1, 2, 3, 4}));
  WriteBatch add;
  add.push_value(Raw{{0x09, 9}, 'n'}, OpAdd{1}, 8);
  EXPECT_FALSE(store.commit(add));
}

TEST(EphemeralStore, ChunkEdgeCases) {
  auto backend = EphemeralStore::create();
  Store store(backend);
  // Two change-id requests for one pair in one chunk take consecutive ids and
  // the operations use the later one.
  const ChangeIdRequest reqs[] = {{1, 0}, {1, 0}};
  const Operation ops[] = {OpAccountId{1}, OpCollection{0}, OpDocumentId{DocumentRef::literal(1)},
                           OpValue{Property{1}, OpSetPatched{Bytes(8, 0), {Patch{2, 0, 0, 0}}}}};
  BatchChunk chunk;
  chunk.changed = reqs;
  chunk.ops = ops;
  AssignedIds ids;
  ASSERT_TRUE(store.write(chunk, ids));
  EXPECT_EQ(ids.change_ids.size(), 2u);
  EXPECT_EQ(ids.change_id, 2u);

  // A reservation of 3 ids at slot 2 on a counter standing at 10.
  WriteBatch seed;
  seed.with_account_id(3).with_collection(4);
  seed.push_value(CollectionCounter{}, OpAdd{10}, 8);
  ASSERT_TRUE(store.commit(seed));
  const IdRequest res[] = {{0, 3, 4, 0, 2, 3}};
  BatchChunk reserve;
  reserve.id_requests = res;
  AssignedIds r2;
  ASSERT_TRUE(store.write(reserve, r2));
  EXPECT_EQ(r2.ids, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 11, 12, 13}));
  EXPECT_EQ(*store.get_counter(ValueKey{3, 4, 0, CollectionCounter{}}), 13);

  // AddAndGet on an absent counter reports the amount itself.
  WriteBatch g;
  g.push_value(Raw{{0x42}, 'n'}, OpAddAndGet{5}, 8);
  EXPECT_EQ(store.commit(g)->last_counter, 5);
}

}  // namespace
}  // namespace v1::store
