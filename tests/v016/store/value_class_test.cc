#include "v016/store/value_class.h"

#include <gtest/gtest.h>

#include <array>

#include "error_helpers.h"
#include "v016/store/key_reader.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::hex;

// The 16 bytes of a hashed text: the length byte, then the bytes 01..0F.
std::array<uint8_t, 16> hashed_term(uint8_t length) {
  std::array<uint8_t, 16> raw{};
  raw[0] = length;
  for (uint8_t i = 1; i < 16; ++i) raw[i] = i;
  return raw;
}

struct KeyCase {
  const char* name;
  ValueClass cls;
  uint32_t account;
  uint8_t collection;
  uint32_t document;
  uint8_t subspace;
  std::string bytes;
  std::size_t estimate;
};

TEST(ValueClassTest, KeyBytesSubspacesAndEstimates) {
  std::array<uint8_t, 32> hash{};
  hash.fill(0xAB);
  const std::string h32 = "ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB";
  std::array<uint8_t, 8> qname = {'q', 'u', 'e', 'u', 'e', 0, 0, 0};
  const std::vector<KeyCase> cases = {
      {"property", ValueClass::Property{50}, 1, 2, 3, 'p', "00000001 02 32 00000003", 11},
      {"property 84 of collection 1 is a counter", ValueClass::Property{84}, 1, 1, 3, 'n', "00000001 01 54 00000003", 11},
      {"property 84 elsewhere", ValueClass::Property{84}, 1, 2, 3, 'p', "00000001 02 54 00000003", 11},
      {"property 83 of collection 1", ValueClass::Property{83}, 1, 1, 3, 'p', "00000001 01 53 00000003", 11},
      {"keyed by number", ValueClass::KeyedProperty{7, uint64_t{0x0102}}, 1, 2, 3, 'p',
       "00000001 02 07 0000000000000102 00000003", 19},
      {"keyed by empty string", ValueClass::KeyedProperty{7, ShortBytes{}}, 1, 2, 3, 'p', "00000001 02 07 00 00000003",
       12},
      {"keyed by string", ValueClass::KeyedProperty{7, ShortBytes::from(Bytes{'a', 'b'})}, 1, 2, 3, 'p',
       "00000001 02 07 02 6162 00000003", 14},
      // A hashed thread name keeps its own length byte (16, or 255 for any
      // text of 255 bytes and more) in front of the 15 bytes that stand for it.
      {"keyed by a hashed name of 16 bytes", ValueClass::KeyedProperty{90, ShortBytes::from_term(hashed_term(0x10))},
       1, 2, 3, 'p', "00000001 02 5A 10 0102030405060708090A0B0C0D0E0F 00000003", 27},
      {"keyed by a hashed name of 300 bytes", ValueClass::KeyedProperty{90, ShortBytes::from_term(hashed_term(0xFF))},
       1, 2, 3, 'p', "00000001 02 5A FF 0102030405060708090A0B0C0D0E0F 00000003", 27},
      {"keyed by a text of 15 bytes", ValueClass::KeyedProperty{90, ShortBytes::from_term(hashed_term(0x0F))},
       1, 2, 3, 'p', "00000001 02 5A 0F 0102030405060708090A0B0C0D0E0F 00000003", 27},
      {"acl", ValueClass::Acl{9}, 1, 2, 3, 'a', "00000009 00000001 02 00000003", 14},
      {"in-memory value", ValueClass::InMemory{false, {1, 2}}, 1, 2, 3, 'm', "0102", 2},
      {"in-memory counter", ValueClass::InMemory{true, {1}}, 0, 0, 0, 'y', "01", 1},
      {"task without due time", ValueClass::TaskQueue{std::nullopt, 5}, 0, 0, 0, 'f',
       "0000000000000000 0000000000000005", 17},
      {"task", ValueClass::TaskQueue{4, 5}, 0, 0, 0, 'f', "0000000000000004 0000000000000005", 17},
      {"blob hash", ValueClass::Blob{hash, ValueClass::Blob::HashOnly{}}, 1, 2, 3, 'k', h32, 32},
      {"blob of a document", ValueClass::Blob{hash, ValueClass::Blob::Document{}}, 1, 2, 3, 'k',
       h32 + "00000001 02 00000003", 41},
      {"registry object of Account", RegistryClass::Object{0, 5}, 0, 0, 0, 'd', "0000 0000000000000005", 11},
      {"registry object of Trace", RegistryClass::Object{112, 5}, 0, 0, 0, 'o', "0070 0000000000000005", 11},
      {"registry object of Tracer", RegistryClass::Object{113, 5}, 0, 0, 0, 's', "0071 0000000000000005", 11},
      {"registry object of WebHook", RegistryClass::Object{116, 1}, 0, 0, 0, 's', "0074 0000000000000001", 11},
      {"registry object beyond the table", RegistryClass::Object{500, 1}, 0, 0, 0, 's', "01F4 0000000000000001", 11},
      {"registry reference", RegistryClass::Reference{3, 4, 5, 6}, 0, 0, 0, 'g',
       "0005 0000000000000006 0003 0000000000000004", 21},
      {"registry index", RegistryClass::Index{3, 9, {'x'}, 4}, 0, 0, 0, 'b', "0003 0009 78 0000000000000004", 14},
      {"registry id marker", RegistryClass::IdMarker{3, 4}, 0, 0, 0, 'b', "FFFF 0003 0000000000000004", 11},
      {"unique across kinds", RegistryClass::Unique{false, 3, 9, {'x'}}, 0, 0, 0, 'g', "FFFF 0009 78", 6},
      {"unique per kind", RegistryClass::Unique{true, 3, 9, {'x'}}, 0, 0, 0, 'g', "0003 0009 78", 6},
      {"id counter", RegistryClass::IdCounter{3}, 0, 0, 0, 'n', "0003", 3},
      {"queued message", QueueClass::Message{7}, 0, 0, 0, 'e', "0000000000000007", 8},
      {"queue event", QueueClass::Event{1, 2, qname}, 0, 0, 0, 'q',
       "0000000000000001 0000000000000002 7175657565000000", 24},
      {"queue quota", QueueClass::Quota{1, {'k', 'e', 'y'}}, 0, 0, 0, 'u', "01 6B6579", 3},
      {"trace", ValueClass::Telemetry{false, 8}, 0, 0, 0, 'o', "0000000000000008", 9},
      {"metric", ValueClass::Telemetry{true, 8}, 0, 0, 0, 'x', "0000000000000008", 9},
      {"any", ValueClass::Any{'t', {9, 9}}, 0, 0, 0, 't', "0909", 2},
      {"share notification", ValueClass::ShareNotification{5, 7}, 1, 2, 3, 'l', "00000007 09 0000000000000005", 13},
      {"collection counter", ValueClass::CollectionCounter{}, 1, 2, 3, 'n', "00000001 02", 5},
      {"change id counter", ValueClass::ChangeIdCounter{}, 1, 2, 3, 'n', "00000001", 4},
      {"account quota", ValueClass::AccountQuota{}, 1, 2, 3, 'n', "00000001 FF", 5},
      {"tenant quota", ValueClass::TenantQuota{6}, 1, 2, 3, 'n', "00000006 FE", 5},
      {"node-id lease", ValueClass::ReservedKindKey{0x0102}, 1, 2, 3, 'g', "FFFFFFFF 0102", 7},
      {"search short term of a document",
       SearchIndexClass{0, ShortBytes::from(Bytes{'a', 'b', 'c'}), 2, SearchIndexClass::Document{1, 5}}, 0, 0, 0, 'z',
       "00 00000001 616263 03 02 00000005", 14},
      {"search short term, global",
       SearchIndexClass{1, ShortBytes::from(Bytes{'a'}), 2, SearchIndexClass::Global{5}}, 0, 0, 0, 'z',
       "01 61 01 02 0000000000000005", 12},
      {"search long term, global", SearchIndexClass{2, Bytes{'a', 'b'}, 3, SearchIndexClass::Global{5}}, 0, 0, 0, 'z',
       "42 03 6162 0000000000000005", 11},
      {"search long term of a document",
       SearchIndexClass{2, Bytes{'a', 'b'}, 3, SearchIndexClass::Document{1, 5}}, 0, 0, 0, 'z',
       "42 00000001 03 6162 00000005", 11},
      {"search without term, global", SearchIndexClass{4, SearchIndexClass::NoTerm{}, 0, SearchIndexClass::Global{5}},
       0, 0, 0, 'z', "84 0000000000000005", 9},
      {"search without term of a document",
       SearchIndexClass{4, SearchIndexClass::NoTerm{}, 0, SearchIndexClass::Document{1, 5}}, 0, 0, 0, 'z',
       "84 00000001 00000005", 9},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ValueKey key{c.account, c.collection, c.document, c.cls};
    EXPECT_EQ(key.subspace(), c.subspace);
    EXPECT_EQ(key.serialize(), hex(c.bytes));
    EXPECT_EQ(c.cls.serialized_size(), c.estimate);
    // The reserved estimate + 1 always holds the key.
    EXPECT_LE(key.serialize().size(), c.estimate + 1);
  }
}

TEST(ValueClassTest, CloneIsDeep) {
  ValueClass a = ValueClass::Any{'t', {1, 2}};
  ValueClass b = a.clone();
  std::get<ValueClass::Any>(a.v).key.push_back(3);
  EXPECT_EQ(std::get<ValueClass::Any>(b.v).key, (Bytes{1, 2}));
}

TEST(ValueClassTest, MarkersSortAfterKindKeys) {
  const Bytes marker = ValueKey{0, 0, 0, RegistryClass::IdMarker{116, 0}}.serialize();
  const Bytes index = ValueKey{0, 0, 0, RegistryClass::Index{116, 0xFFFF, {0xFF}, ~0ull}}.serialize();
  EXPECT_TRUE(key_less(index, marker));
}

TEST(KeyReaderTest, BoundsAreChecked) {
  const Bytes key = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(*deserialize_be_u32(key, 2), 0x03040506u);
  auto short_read = deserialize_be_u32(key, 3);
  ASSERT_FALSE(short_read);
  EXPECT_EQ(event_name(short_read.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(short_read.error()), (std::vector<std::string>{"causedBy", "value"}));
  EXPECT_EQ(testing::bytes_of(short_read.error(), trc::Key::Value), key);
  EXPECT_FALSE(deserialize_be_u64(key, ~std::size_t{0} - 2));
  EXPECT_EQ(*deserialize_be_u16(key, 4), 0x0506);
}

TEST(KeyReaderTest, RegistryObjectKeys) {
  auto ok = registry::decode_object_key(hex("0074 0000000000000009"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (registry::ObjectKey{116, 9}));
  auto bad_kind = registry::decode_object_key(hex("0075 0000000000000009"));
  ASSERT_FALSE(bad_kind);
  EXPECT_EQ(event_name(bad_kind.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(bad_kind.error()), (std::vector<std::string>{"causedBy", "value"}));
  auto nine = registry::decode_object_key(hex("0074 00000000000000"));
  ASSERT_FALSE(nine);
  EXPECT_EQ(event_name(nine.error()), "store.data-corruption");
  auto one = registry::decode_object_key(hex("00"));
  ASSERT_FALSE(one);
  EXPECT_EQ(event_name(one.error()), "store.data-corruption");
  // Bytes after the tenth are ignored.
  EXPECT_EQ(registry::decode_object_key(hex("0001 0000000000000002 FF"))->id, 2u);
}

}  // namespace
}  // namespace v016::store
