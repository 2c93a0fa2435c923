// The coordinator union beyond its case table
// (tests/fixtures/registry/v016/types/coordinator.toml): durations finer than
// a millisecond and the order of the generic value; and an empty Redis cluster
// URL, which JSON cannot give (the Redis structures' cases are in
// .../v016/types/redis_*.toml).
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/coordinator.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Coordinator;

const SchemaType<Coordinator>& coordinator() {
  static const SchemaType<Coordinator> t("Coordinator");
  return t;
}

Coordinator kafka(std::vector<std::string> brokers, std::string group) {
  Coordinator c;
  c.variant = Coordinator::kKafka;
  c.kafka.brokers = std::move(brokers);
  c.kafka.groupId = std::move(group);
  return c;
}

TEST(CoordinatorTest, DurationsKeepWholeMilliseconds) {
  const auto& t = coordinator();
  auto sub = kafka({"k:1"}, "g");
  sub.kafka.timeoutMessage = types::Duration{1, 500700000};
  const auto bytes = t.record(sub);
  EXPECT_EQ(bytes, hex("00 02 01 03 6b 3a 31 01 67 dc 0b 88 27"));
  EXPECT_EQ(t.decode(bytes)->kafka.timeoutMessage, (types::Duration{1, 500000000}));
}

TEST(CoordinatorTest, EmptyBrokerNameIsReported) {
  // JSON cannot give an empty name (its reader refuses a blank key).
  EXPECT_EQ(coordinator().findings(kafka({"", "k"}, "g")), std::vector<std::string>{"Property 'brokers' is required"});
}

TEST(CoordinatorTest, GenericValueEndsWithTheTag) {
  const auto& t = coordinator();
  auto v = engine::to_value(t.type(), std::make_unique<Coordinator>(kafka({"k:1"}, "g")).get());
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries.back().first.text(), "@type");
}

TEST(RedisStoreTest, EmptyClusterUrlIsReported) {
  // JSON cannot give an empty URL (its reader refuses a blank key).
  SchemaType<schema::RedisClusterStore> cluster("RedisClusterStore");
  schema::RedisClusterStore empty_url;
  empty_url.urls = {"", "redis://x"};
  EXPECT_EQ(cluster.findings(empty_url), std::vector<std::string>{"Property 'urls' is required"});
}

}  // namespace
}  // namespace v016::registry
