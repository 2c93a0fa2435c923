// The DataStore kind beyond its case table
// (tests/fixtures/registry/v016/data_store.toml): records of older revisions
// and the order of the generic value's members.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema/store.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::DataStore;

const char* kStore = "DataStore";

TEST(DataStoreTest, CacheSizeOfOlderRevisions) {
  // Revision 0 has no cacheSize: it takes the default.
  EXPECT_EQ(decode(kStore, "00 00 00 01 01 00").get<DataStore>()->rocksDb.cacheSize, 134217728u);
  EXPECT_EQ(decode(kStore, "01 00 00 01 01 00 05").get<DataStore>()->rocksDb.cacheSize, 5u);
}

TEST(DataStoreTest, GenericValueMembersInFieldOrderThenTheTag) {
  DataStore rocks;
  rocks.rocksDb.path = "/srv/db";
  auto v = Object::from(rocks).to_value();
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.back().first.text(), "@type");
  EXPECT_EQ(entries[3].first.text(), "poolWorkers");
}

}  // namespace
}  // namespace v016::registry
