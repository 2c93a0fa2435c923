// The data retention settings beyond their case table
// (tests/fixtures/registry/v1/data_retention.toml): a duration with a
// fraction of a millisecond, which JSON cannot give.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/data_retention.h"

namespace v1::registry {
namespace {

using schema::DataRetention;

TEST(DataRetentionTest, WholeMillisecondsAreWritten) {
  // 1 s and 500 ns is written as 1000.
  DataRetention fine{};
  fine.holdTracesFor = types::Duration{1, 500};
  EXPECT_EQ(Object::from(fine).serialize()["holdTracesFor"], 1000);
}

}  // namespace
}  // namespace v1::registry
