// The server stage of the version 1 target: migrated settings that do not
// load end the run.
#include <gtest/gtest.h>

#include <string>

#include "target_v1/writer_target.h"
#include "v1/store/registry/keys.h"
#include "v1/store/write_batch.h"

namespace target_v1 {
namespace {

using test_support::WriterTarget;

TEST(ServerStage, SettingsThatDoNotLoadAreAFatalError) {
  WriterTarget writer(std::nullopt, false);
  ASSERT_TRUE(writer.target);
  // A symmetric key (kind 123) whose stored value does not decode.
  v1::store::WriteBatch batch;
  batch.set(v1::store::registry::object_class(123, 9), v1::store::Bytes{0xFF});
  ASSERT_TRUE(writer.target->store().commit(batch));

  auto started = writer.target->start_server_stage();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().error_class(), model::ErrorClass::Fatal);
  const std::string& m = started.error().message();
  EXPECT_EQ(m.rfind("the migrated v1 settings do not load: ", 0), 0u) << m;
}

}  // namespace
}  // namespace target_v1
