#include "v016/store/registry/registry.h"

#include <gtest/gtest.h>

#include "v016/store/error_helpers.h"
#include "platform/hash/xxh3.h"
#include "v016/registry/schema.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/registry/bootstrap.h"
#include "v016/store/registry/index_entries.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::hex;
using v016::registry::Object;
using v016::registry::ObjectType;
namespace schema = v016::registry::schema;

const ObjectType kApplication(11);
const ObjectType kAccountSettings(2);

Bytes application(std::string description) {
  schema::Application a;
  a.description = std::move(description);
  a.resourceUrl = "https://example.org/app.zip";
  return Object::from(std::move(a)).encode();
}

Bytes key_of(uint16_t kind, uint64_t id) { return ValueKey{0, 0, 0, RegistryClass::Object{kind, id}}.serialize(); }

class RegistryTest : public ::testing::Test {
 protected:
  Store store{EphemeralStore::create()};
  Registry reg{store};

  void put(uint8_t subspace, Bytes key, Bytes value) {
    WriteBatch b;
    b.set(ValueClass::Any{subspace, std::move(key)}, std::move(value));
    ASSERT_TRUE(store.commit(b));
  }
};

TEST_F(RegistryTest, DecodingTakesTheKindFromTheKey) {
  const Bytes value = application("a");
  auto two_bytes = registry::decode_object(hex("000B"), value);
  ASSERT_TRUE(two_bytes);
  EXPECT_EQ(two_bytes->object.kind(), kApplication);
  EXPECT_EQ(two_bytes->object.get<schema::Application>()->description, "a");
  EXPECT_EQ(two_bytes->hash, platform::hash::xxh3_64(value));

  for (const Bytes& key : {Bytes{}, Bytes{0}}) {
    auto r = registry::decode_object(key, value);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  }
  struct Case {
    Bytes key;
    Bytes value;
  };
  for (const Case& c : std::vector<Case>{{hex("0075"), value},
                                         {hex("FFFF"), value},
                                         {hex("000B"), {}},
                                         {hex("000B"), hex("81 05 00 00 00")},
                                         {hex("000B"), Bytes(value.begin(), value.end() - 1)},
                                         {hex("0028"), value}}) {
    auto r = registry::decode_object(c.key, c.value);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "registry.deserialization-error");
    EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy", "value"}));
    EXPECT_EQ(testing::bytes_of(r.error(), trc::Key::Value), c.value);
  }
}

TEST_F(RegistryTest, LinkedObjects) {
  std::vector<LinkedObject> linked;
  auto closure = Registry::linked_objects_closure(linked);
  const Bytes good = hex("0004 0000000000000009 0003 0000000000000005");
  Bytes longer = good;
  longer.push_back(0);
  for (const Bytes& skipped : {Bytes(good.begin(), good.end() - 1), longer, hex("00")}) {
    EXPECT_EQ(closure(skipped, {}), true);
  }
  EXPECT_EQ(closure(good, {}), true);
  EXPECT_EQ(closure(hex("0004 0000000000000009 0074 0000000000000006"), {}), true);
  EXPECT_EQ(linked, (std::vector<LinkedObject>{{5, 3}, {6, 116}}));
  const Bytes kind117 = hex("0004 0000000000000009 0075 0000000000000005");
  auto bad = closure(kind117, {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(bad.error()), (std::vector<std::string>{"causedBy", "key"}));
  EXPECT_EQ(testing::bytes_of(bad.error(), trc::Key::Key), kind117);

  WriteBatch b;
  registry::write_index_entries(b, 3, 5, {v016::registry::IndexKey::reference(ObjectType(4), 9)}, true);
  registry::write_index_entries(b, 3, 6, {v016::registry::IndexKey::reference(ObjectType(4), 10)}, true);
  ASSERT_TRUE(store.commit(b));
  linked.clear();
  ASSERT_TRUE(store.iterate(Registry::linked_objects_range(4, 9), Registry::linked_objects_closure(linked)));
  EXPECT_EQ(linked, (std::vector<LinkedObject>{{5, 3}}));
}

TEST_F(RegistryTest, CompressedRecordsHashTheirStoredBytes) {
  const Bytes plain = application("short");
  const Bytes large = application(std::string(20000, 'x'));
  ASSERT_NE(large[0] & 0x80, 0);  // stored compressed
  auto d = registry::decode_object(hex("000B"), large);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->hash, platform::hash::xxh3_64(large));
  EXPECT_EQ(d->object.get<schema::Application>()->description.size(), 20000u);
}

TEST_F(RegistryTest, PointReads) {
  put('s', key_of(11, 5), application("five"));
  auto got = reg.get(kApplication, 5);
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->object.get<schema::Application>()->description, "five");
  EXPECT_FALSE(*reg.get_typed(kApplication, 6));
  auto typed = reg.get_typed(kApplication, 5);
  ASSERT_TRUE(typed && *typed);

  put('s', key_of(11, 7), hex("7F"));
  auto bad = reg.get_typed(kApplication, 7);
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(bad.error()), (std::vector<std::string>{"causedBy", "value", "causedBy"}));

  // The DataStore lives in the local registry file, which this registry
  // does not have.
  auto local = reg.get(ObjectType(28), 1);
  ASSERT_TRUE(local);
  EXPECT_FALSE(*local);
}

TEST_F(RegistryTest, Listing) {
  EXPECT_TRUE(reg.list(kApplication)->empty());
  put('s', key_of(11, 2), application("two"));
  put('s', key_of(11, 1), application("one"));
  Bytes long_key = key_of(11, 3);
  long_key.push_back(0);
  put('s', long_key, application("three"));
  put('s', key_of(12, 1), application("other kind"));
  auto listed = reg.list(kApplication);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 3u);
  EXPECT_EQ((*listed)[0].id, 1u);
  EXPECT_EQ((*listed)[1].id, 2u);
  EXPECT_EQ((*listed)[2].id, 3u);
  EXPECT_EQ((*listed)[2].object.get<schema::Application>()->description, "three");
  EXPECT_EQ((*listed)[0].kind, kApplication);
  EXPECT_EQ((*listed)[0].hash, platform::hash::xxh3_64(application("one")));

  put('s', key_of(11, 9), hex("01 02"));
  auto failed = reg.list(kApplication);
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(failed.error()),
            (std::vector<std::string>{"causedBy", "id", "details", "value", "causedBy", "causedBy"}));
  EXPECT_EQ(testing::text_of(failed.error(), trc::Key::Details), "Application");

  put('s', hex("000B 00"), application("short key"));
  auto short_key = reg.list(kApplication);
  ASSERT_FALSE(short_key);
  EXPECT_EQ(event_name(short_key.error()), "store.data-corruption");
}

TEST_F(RegistryTest, BootstrapSettings) {
  registry::Bootstrap boot(reg);
  // Nothing stored: the default, no issue.
  auto absent = boot.setting(kAccountSettings);
  ASSERT_TRUE(absent);
  EXPECT_EQ(*absent, *Object::make(kAccountSettings));
  EXPECT_TRUE(boot.issues.empty());

  // An empty description fails the validator.
  schema::AccountSettings empty;
  empty.description = "";
  put('s', key_of(2, registry::SINGLETON_ID), Object::from(empty).encode());
  EXPECT_EQ(*boot.setting(kAccountSettings), *Object::make(kAccountSettings));
  ASSERT_EQ(boot.issues.size(), 1u);
  const auto& issue = std::get<registry::BootstrapIssue::Invalid>(boot.issues[0].v);
  EXPECT_EQ(issue.id, 20080258862541u);
  EXPECT_EQ(issue.kind, kAccountSettings);
  EXPECT_FALSE(issue.errors.empty());

  schema::AccountSettings valid;
  valid.description = "described";
  put('s', key_of(2, registry::SINGLETON_ID), Object::from(valid).encode());
  auto read = boot.setting(kAccountSettings);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get<schema::AccountSettings>()->description, "described");

  // A hook that rejects the object gives the default without an issue.
  boot.object_hook = std::make_shared<const registry::ObjectHook>([](Object&) { return true; });
  EXPECT_EQ(*boot.setting(kAccountSettings), *Object::make(kAccountSettings));
  EXPECT_EQ(boot.issues.size(), 1u);

  // Under another id the singleton is not seen.
  Registry other{Store(EphemeralStore::create())};
  registry::Bootstrap fresh(other);
  EXPECT_EQ(*fresh.setting(kAccountSettings), *Object::make(kAccountSettings));
}

TEST_F(RegistryTest, BootstrapRecordsOneReadFailure) {
  Registry failing{Store(std::make_shared<UnavailableBackend>(StoreKind::Sqlite))};
  registry::Bootstrap boot(failing);
  EXPECT_TRUE(boot.setting(kAccountSettings));
  EXPECT_TRUE(boot.list(kApplication).empty());
  EXPECT_TRUE(boot.setting(kAccountSettings));
  ASSERT_EQ(boot.issues.size(), 1u);
  const auto& issue = std::get<registry::BootstrapIssue::ReadError>(boot.issues[0].v);
  EXPECT_EQ(issue.object, std::pair(registry::SINGLETON_ID, kAccountSettings));
  EXPECT_TRUE(boot.read_failure_recorded);
}

TEST_F(RegistryTest, BootstrapListing) {
  schema::AccountSettings good;
  good.description = "ok";
  put('s', key_of(2, 1), Object::from(good).encode());
  schema::AccountSettings empty;
  empty.description = "";
  put('s', key_of(2, 2), Object::from(empty).encode());
  registry::Bootstrap boot(reg);
  auto listed = boot.list(kAccountSettings);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 1u);
  ASSERT_EQ(boot.issues.size(), 1u);
  EXPECT_EQ(std::get<registry::BootstrapIssue::Invalid>(boot.issues[0].v).id, 2u);

  // One undecodable record loses the whole listing.
  put('s', key_of(2, 3), hex("7F"));
  registry::Bootstrap again(reg);
  EXPECT_TRUE(again.list(kAccountSettings).empty());
  ASSERT_EQ(again.issues.size(), 1u);
  EXPECT_FALSE(std::get<registry::BootstrapIssue::ReadError>(again.issues[0].v).object);
}

TEST_F(RegistryTest, IndexKeysOfObjectsBecomeEntries) {
  schema::AccountSettings settings;
  settings.description = "Hello World";
  v016::registry::IndexKeys keys;
  Object::from(settings).index_keys(keys);
  ASSERT_FALSE(keys.empty());
  WriteBatch b;
  registry::write_index_entries(b, 2, 4, keys, true);
  ASSERT_TRUE(store.commit(b));
  // The words of the description are indexed in lower case.
  registry::RegistryQuery q{2, {{0, registry::QueryOperator::TextMatch, registry::QueryValue::text("hello"), false}}, {}, {}};
  ASSERT_EQ(keys.begin()->kind, v016::registry::IndexKey::Kind::Index);
  q.filters[0].property = keys.begin()->property.id();
  EXPECT_EQ(*reg.query(q), (std::vector<uint64_t>{4}));
}

}  // namespace
}  // namespace v016::store
