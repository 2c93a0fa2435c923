// Data retention settings beyond their case tables
// (tests/fixtures/registry/v016/types/data_retention.toml, cron.toml): the stored
// presence of an absent duration and the order of the generic value.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/data_retention.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::DataRetention;

const SchemaType<DataRetention>& retention() {
  static const SchemaType<DataRetention> t("DataRetention");
  return t;
}

TEST(DataRetentionTest, AbsentDurationClearsItsPresenceBit) {
  auto none = retention().read(R"({"expungeTrashAfter": null})");
  EXPECT_EQ(retention().record(none)[1], 0x00);
}

TEST(DataRetentionTest, GenericValueMembersInFieldOrder) {
  auto v = engine::to_value(retention().type(), std::make_unique<DataRetention>().get());
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 14u);
  EXPECT_EQ(entries.front().first.text(), "expungeTrashAfter");
  EXPECT_EQ(entries.back().first.text(), "metricsCollectionInterval");
}

}  // namespace
}  // namespace v016::registry
