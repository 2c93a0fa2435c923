// Registry listings through the worker-bound range scan of an SQLite store:
// ids in numeric order, a failed listing's context in order, and bootstrap
// listings that record one read failure.
#include <gtest/gtest.h>

#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "platform/hash/xxh3.h"
#include "v016/registry/schema.h"
#include "v016/store/registry/bootstrap.h"
#include "v016/store/registry/registry.h"

namespace v016::store::sqlite {
namespace {

using tw::testing::open_sqlite_with_tables;
using v016::registry::Object;
using v016::registry::ObjectType;
using v016::store::testing::context_keys;
using v016::store::testing::event_name;
using v016::store::testing::hex;
using v016::store::testing::text_of;
namespace schema = v016::registry::schema;

const ObjectType kApplication(11);

Bytes application(std::string description) {
  schema::Application a;
  a.description = std::move(description);
  a.resourceUrl = "https://example.org/app.zip";
  return Object::from(std::move(a)).encode();
}

Bytes key_of(uint16_t kind, uint64_t id) { return ValueKey{0, 0, 0, RegistryClass::Object{kind, id}}.serialize(); }

class SqliteRegistryListing : public ::testing::Test {
 protected:
  tw::testing::TempDir dir;
  Store store{open_sqlite_with_tables<SqliteStore>(dir / "s.db")};
  Registry reg{store};

  void put(Bytes key, Bytes value) {
    WriteBatch b;
    b.set(ValueClass::Any{'s', std::move(key)}, std::move(value));
    ASSERT_TRUE(store.commit(b));
  }
};

TEST_F(SqliteRegistryListing, IdsComeInNumericOrderWithTheirStoredBytesHash) {
  EXPECT_TRUE(reg.list(kApplication)->empty());
  for (uint64_t id : {uint64_t{1} << 32, uint64_t{256}, uint64_t{2}}) put(key_of(11, id), application(std::to_string(id)));
  put(key_of(12, 1), application("other kind"));
  auto listed = reg.list(kApplication);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 3u);
  EXPECT_EQ((*listed)[0].id, 2u);
  EXPECT_EQ((*listed)[1].id, 256u);
  EXPECT_EQ((*listed)[2].id, uint64_t{1} << 32);
  EXPECT_EQ((*listed)[1].object.get<schema::Application>()->description, "256");
  EXPECT_EQ((*listed)[0].hash, platform::hash::xxh3_64(application("2")));
}

TEST_F(SqliteRegistryListing, AnUndecodableRecordFailsTheListingWithItsContextInOrder) {
  put(key_of(11, 1), application("one"));
  put(key_of(11, 2), Bytes{});
  auto failed = reg.list(kApplication);
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(failed.error()),
            (std::vector<std::string>{"causedBy", "id", "details", "value", "causedBy", "causedBy"}));
  EXPECT_EQ(text_of(failed.error(), trc::Key::Details), "Application");

  // The bootstrap records the first failed listing only.
  registry::Bootstrap boot(reg);
  EXPECT_TRUE(boot.list(kApplication).empty());
  EXPECT_TRUE(boot.list(kApplication).empty());
  EXPECT_EQ(boot.issues.size(), 1u);
  EXPECT_TRUE(boot.read_failure_recorded);
}

}  // namespace
}  // namespace v016::store::sqlite
