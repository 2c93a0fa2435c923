// The version 0.16 names the rollback keys restored settings by.
#include "migrate/prepare/mapped_object_name.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace migrate::prepare {
namespace {

TEST(MappedObjectName, RenamedAndUnrenamedKinds) {
  auto engine = mapping::testing::fixture_engine();
  ASSERT_TRUE(engine);
  EXPECT_EQ(mapped_object_name(*engine, "SpamAi"), "SpamLlm");
  EXPECT_EQ(mapped_object_name(*engine, "x:SpamAi"), "SpamLlm");
  // No rename: the kind's own name, without the prefix.
  EXPECT_EQ(mapped_object_name(*engine, "Domain"), "Domain");
  EXPECT_EQ(mapped_object_name(*engine, ""), "");
}

}  // namespace
}  // namespace migrate::prepare
