// The record collector the telemetry settings hand to a listing of event
// level overrides: the generic object sink, called directly with stored
// values.
#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/registry/schema/log.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::store::registry {
namespace {

using v1::registry::ObjectType;

const ObjectType kEventTracingLevel(v1::registry::schema::EventTracingLevel::kKind);

TEST(ObjectSinkTest, CollectsDecodedOverridesAndRefusesOtherValues) {
  std::vector<ListedObject> listed;
  const RecordSink sink = object_sink(listed);
  // store.unexpected-error at level info.
  const auto stored = support::hex("00 16 00 05 01 12 08 07");
  EXPECT_TRUE(sink(4, kEventTracingLevel, 99, stored));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 4u);
  EXPECT_EQ(listed[0].hash, 99u);
  EXPECT_EQ(listed[0].object, v1::registry::Object::make(kEventTracingLevel).value());
  // An empty value, an unknown event code and a level of 6 append nothing.
  for (const char* bad : {"", "00 16 00 05 01 7A 0A 07", "00 16 00 05 01 12 08 0D"})
    EXPECT_FALSE(sink(5, kEventTracingLevel, 1, support::hex(bad))) << bad;
  EXPECT_EQ(listed.size(), 1u);
}

}  // namespace
}  // namespace v1::store::registry
