#include "v016/store/ephemeral_store.h"

#include <gtest/gtest.h>

#include <string_view>

#include "conformance.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::hex;

struct EphemeralFactory {
  static constexpr bool kAtomicChunks = false;
  static constexpr std::string_view kReaderErrorEvent = "store.data-corruption";
  std::shared_ptr<EphemeralStore> backend = EphemeralStore::create();
  Store make() { return Store(backend); }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(InMemory, StoreConformance, ::testing::Types<EphemeralFactory>);
}  // namespace testing

namespace {

class EphemeralStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<EphemeralStore> backend = EphemeralStore::create();
  Store store{backend};

  std::optional<Bytes> raw(uint8_t subspace, Bytes key) { return *store.get_bytes(RawKey{subspace, std::move(key)}); }
};

TEST_F(EphemeralStoreTest, EmptyBatchChangesNothing) {
  auto ids = store.write({}, {});
  ASSERT_TRUE(ids);
  EXPECT_FALSE(ids->current_change_id);
  EXPECT_TRUE(ids->ids.empty());
  EXPECT_FALSE(backend->has_subspace('n'));
}

TEST_F(EphemeralStoreTest, ChangeIdCountersAreLittleEndianUnderTheAccount) {
  const std::vector<uint32_t> changed = {7};
  const std::vector<Operation> ops = {Operation::AccountId{7}, Operation::Log{1, {0xAA}}};
  ASSERT_TRUE(store.write(changed, ops));
  auto second = store.write(changed, ops);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->current_change_id, 2u);
  EXPECT_EQ(raw('n', hex("00000007")), hex("02 00 00 00 00 00 00 00"));
  EXPECT_EQ(raw('l', hex("00000007 01 0000000000000002")), Bytes{0xAA});
}

TEST_F(EphemeralStoreTest, AccountWithoutChangeIdFailsTheChunk) {
  const std::vector<uint32_t> changed = {7};
  const std::vector<Operation> ops = {Operation::AccountId{7}, Operation::AccountId{8}};
  auto r = store.write(changed, ops);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.unexpected-error");
  EXPECT_EQ(testing::text_of(r.error(), trc::Key::Reason), "No change ids were created");
}

TEST_F(EphemeralStoreTest, FailedAssertionKeepsEarlierOperations) {
  WriteBatch b;
  b.set(ValueClass::Any{'t', {1}}, {1});
  b.assert_value(ValueClass::Any{'t', {1}}, AssertValue::none());
  b.set(ValueClass::Any{'t', {2}}, {1});
  auto r = store.commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");
  EXPECT_TRUE(context_keys(r.error()).empty());
  EXPECT_TRUE(raw('t', {1}));
  EXPECT_FALSE(raw('t', {2}));
}

TEST_F(EphemeralStoreTest, CountersOfTheWrongLengthAreCorrupt) {
  WriteBatch b;
  b.set(ValueClass::Any{'n', {1}}, {1, 2, 3, 4});
  b.set(ValueClass::Any{'n', {2}}, hex("FF FF FF FF FF FF FF FF"));
  b.set(ValueClass::Any{'n', {3}}, hex("01 00 00 00 00 00 00 00"));
  ASSERT_TRUE(store.commit(b));
  EXPECT_EQ(*store.get_counter(ValueKey{0, 0, 0, ValueClass::Any{'n', {2}}}), -1);
  EXPECT_EQ(*store.get_counter(ValueKey{0, 0, 0, ValueClass::Any{'n', {3}}}), 1);

  auto read = store.get_counter(ValueKey{0, 0, 0, ValueClass::Any{'n', {1}}});
  ASSERT_FALSE(read);
  EXPECT_EQ(event_name(read.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(read.error()), (std::vector<std::string>{"key", "value", "causedBy", "causedBy"}));
  EXPECT_EQ(testing::bytes_of(read.error(), trc::Key::Value), (Bytes{1, 2, 3, 4}));

  WriteBatch add;
  add.add_counter(ValueClass::Any{'n', {1}}, 1);
  auto r = store.commit(add);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"key", "value", "causedBy"}));
}

TEST_F(EphemeralStoreTest, IndexEntriesHaveEmptyValues) {
  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document_id(4).index(3, {'a', 'b'}, true);
  ASSERT_TRUE(store.commit(b));
  EXPECT_EQ(raw('i', hex("00 00 00 01 02 03 61 62 00 00 00 04")), Bytes{});
}

TEST_F(EphemeralStoreTest, BitmapSubspaceKeepsKeysOnly) {
  WriteBatch b;
  b.set(ValueClass::Any{'b', {1}}, {9, 9});
  ASSERT_TRUE(store.commit(b));
  EXPECT_EQ(raw('b', {1}), Bytes{});
}

TEST_F(EphemeralStoreTest, KeysOnlyScansStillSeeValues) {
  WriteBatch b;
  b.set(ValueClass::Any{'t', {1}}, {5});
  ASSERT_TRUE(store.commit(b));
  Bytes seen;
  auto p = IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{'t', {}}}, ValueKey{0, 0, 0, ValueClass::Any{'t', {9}}});
  ASSERT_TRUE(store.iterate(std::move(p).keys_only(), [&](ByteView, ByteView v) -> Result<bool> {
    seen.assign(v.begin(), v.end());
    return true;
  }));
  EXPECT_EQ(seen, Bytes{5});
}

TEST_F(EphemeralStoreTest, WritesWaitForRunningScans) {
  WriteBatch b;
  b.set(ValueClass::Any{'t', {1}}, {1});
  ASSERT_TRUE(store.commit(b));
  std::atomic<bool> written = false;
  std::thread writer;
  auto p = IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{'t', {}}}, ValueKey{0, 0, 0, ValueClass::Any{'t', {9}}});
  ASSERT_TRUE(store.iterate(p, [&](ByteView, ByteView) -> Result<bool> {
    writer = std::thread([&] {
      WriteBatch w;
      w.set(ValueClass::Any{'t', {2}}, {1});
      ASSERT_TRUE(store.commit(w));
      written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(written);
    return true;
  }));
  writer.join();
  EXPECT_TRUE(written);
}

}  // namespace
}  // namespace v016::store
