// Registry records in the data store: decoding, hashing, keys of index
// entries and the batch operations they become.
#include "v1/store/registry/record.h"

#include <gtest/gtest.h>

#include "v1/store/error_helpers.h"
#include "platform/hash/xxh3.h"
#include "v1/registry/schema/account.h"
#include "v1/store/registry/index_entries.h"
#include "v1/store/registry/keys.h"
#include "v1/store/value_key.h"

namespace v1::store::registry {
namespace {

using v1::registry::IndexEntry;
using v1::registry::IndexKeySet;
using v1::registry::IndexValue;
using v1::registry::Object;
using v1::registry::ObjectType;
using v1::registry::schema::Account;
using namespace v1::store::testing;

Bytes account_bytes() {
  Account a{};
  a.variant = Account::kUser;
  a.user.name = "jdoe";
  a.user.domainId = 5;
  a.user.createdAt = 1700000000;
  return Object::from(a).encode();
}

Bytes key_of(uint16_t kind, uint64_t id) { return object_reference(kind, id); }

TEST(RegistryRecordTest, DecodesTheKindOfTheKeyWithTheHashOfTheStoredBytes) {
  const Bytes value = account_bytes();
  auto decoded = decode_object(key_of(0, 7), value);
  ASSERT_TRUE(decoded) << decoded.error().to_string();
  EXPECT_EQ(decoded->object.object_type().id(), 0);
  EXPECT_EQ(decoded->hash, platform::hash::xxh3_64(value));
  ASSERT_NE(decoded->object.get<Account>(), nullptr);
  EXPECT_EQ(decoded->object.get<Account>()->user.name, "jdoe");
  // The same bytes under another key hash the same.
  EXPECT_EQ(decode_object(key_of(0, 8), value)->hash, decoded->hash);
}

TEST(RegistryRecordTest, RefusedRecordsCarryTheStoredBytes) {
  const Bytes value = account_bytes();
  struct Case {
    Bytes key;
    Bytes value;
  };
  const Case cases[] = {
      {key_of(84, 1), value},  // QueuedMessage: never stored
      {key_of(1, 1), value},   // AccountPassword: never stored
      {key_of(28, 1), value},  // DataStore: never stored
      {key_of(124, 1), value}, // beyond the last kind
      {key_of(0, 1), {}},      // empty value
      {key_of(0, 1), {0x00, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    auto decoded = decode_object(c.key, c.value);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(event_name(decoded.error()), "registry.deserialization-error");
    EXPECT_EQ(context_keys(decoded.error()), (std::vector<std::string>{"causedBy", "value"}));
    EXPECT_EQ(bytes_of(decoded.error(), trc::Key::Value), c.value);
  }
}

TEST(RegistryRecordTest, AOneByteKeyIsCorruption) {
  auto decoded = decode_object(Bytes{0x00}, account_bytes());
  ASSERT_FALSE(decoded);
  EXPECT_EQ(event_name(decoded.error()), "store.data-corruption");
}

TEST(RegistryRecordTest, TaskDecodingFailuresAreDeserializationErrors) {
  const Bytes value{0x00, 0x01};
  auto task = decode_task(value);
  ASSERT_FALSE(task);
  EXPECT_EQ(event_name(task.error()), "registry.deserialization-error");
  EXPECT_EQ(bytes_of(task.error(), trc::Key::Value), value);
}

Bytes serialized(const ValueClass& cls) { return ValueKey{0, 0, 0, cls}.serialize(); }

TEST(RegistryKeysTest, EntryKeysAreLaidOutByteForByte) {
  const v1::registry::Property email(282), name(2);
  // A shared unique e-mail entry: 0xFFFF, property 282, "a", domain id 7 as u32.
  auto unique = entry_class(0, 9, IndexEntry::primary_key(email, IndexValue::text("a"), IndexValue::u32(7), true));
  EXPECT_EQ(unique.subspace(), 'g');
  EXPECT_EQ(serialized(unique), (Bytes{0xFF, 0xFF, 0x01, 0x1A, 0x61, 0x00, 0x00, 0x00, 0x07}));
  // Per-kind unique entry with a text scope: a 0x00 between value and scope.
  auto scoped = entry_class(3, 9, IndexEntry::primary_key(name, IndexValue::text("x"), IndexValue::text("y")));
  EXPECT_EQ(serialized(scoped), (Bytes{0x00, 0x03, 0x00, 0x02, 'x', 0x00, 'y'}));
  // A U16 scope adds exactly two bytes.
  auto u16 = entry_class(3, 9, IndexEntry::primary_key(name, IndexValue::text("x"), IndexValue::u16(1)));
  EXPECT_EQ(serialized(u16), (Bytes{0x00, 0x03, 0x00, 0x02, 'x', 0x00, 0x01}));
  // Search entry: kind, property, value, id.
  auto search = entry_class(0, 9, IndexEntry::indexed(name, IndexValue::u16(1)));
  EXPECT_EQ(search.subspace(), 'b');
  EXPECT_EQ(serialized(search), (Bytes{0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 9}));
  // Link: the referenced domain first, the referring account second.
  auto link = entry_class(0, 9, IndexEntry::foreign_key(ObjectType(37), 5));
  EXPECT_EQ(link.subspace(), 'g');
  EXPECT_EQ(serialized(link), (Bytes{0xFF, 0xFE, 0x00, 0x25, 0, 0, 0, 0, 0, 0, 0, 5, 0x00, 0x00, 0, 0, 0, 0, 0, 0,
                                     0, 9}));
  EXPECT_EQ(serialized(presence_class(0, 9)), (Bytes{0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 9}));
  EXPECT_EQ(id_counter_class(0).subspace(), 'n');
  EXPECT_EQ(serialized(id_counter_class(0)), (Bytes{0x06, 0x00, 0x00}));
  EXPECT_EQ(object_class(0, 9).subspace(), 'd');
  EXPECT_EQ(object_class(5, 9).subspace(), 's');
}

TEST(RegistryIndexEntriesTest, InsertAssertsUniqueKeysAndRemoveOnlyClears) {
  const v1::registry::Property name(2);
  IndexKeySet entries{IndexEntry::primary_key(name, IndexValue::text("x")),
                      IndexEntry::indexed(name, IndexValue::text("x")),
                      IndexEntry::foreign_key(ObjectType(37), 5)};
  WriteBatch none;
  write_index_entries(none, 3, 9, {}, true);
  EXPECT_TRUE(none.ops().empty());

  WriteBatch insert;
  write_index_entries(insert, 3, 9, entries, true);
  std::size_t asserts = 0, sets = 0;
  for (const Operation& op : insert.ops()) {
    if (const auto* a = std::get_if<OpAssertValue>(&op)) {
      ++asserts;
      EXPECT_EQ(a->assertion, AssertValue::absent());
    } else if (const auto* v = std::get_if<OpValue>(&op)) {
      ++sets;
      const auto* set = std::get_if<OpSet>(&v->op);
      ASSERT_NE(set, nullptr);
      const bool unique = std::get_if<RegistryUnique>(&std::get<RegistryClass>(v->value_class.variant())) != nullptr;
      EXPECT_EQ(set->bytes, (unique ? Bytes{0, 3, 0, 0, 0, 0, 0, 0, 0, 9} : Bytes{}));
    }
  }
  EXPECT_EQ(asserts, 1u);
  EXPECT_EQ(sets, 3u);
  EXPECT_EQ(insert.op_count(), 4u);

  WriteBatch remove;
  write_index_entries(remove, 3, 9, entries, false);
  ASSERT_EQ(remove.ops().size(), 3u);
  for (const Operation& op : remove.ops()) {
    const auto* v = std::get_if<OpValue>(&op);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(std::holds_alternative<OpClear>(v->op));
  }
}

}  // namespace
}  // namespace v1::store::registry
