// The coordinator union beyond its case table
// (tests/fixtures/registry/v016/types/coordinator.toml): durations finer than
// a millisecond and the order of the generic value; and the Redis connection
// structures: stored bodies, the generic value and validation.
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

TEST(RedisStoreTest, StoredForms) {
  SchemaType<schema::RedisStore> redis("RedisStore");
  schema::RedisStore r{"abc", types::Duration{10, 0}, 10, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(redis.body(r), hex("03 61 62 63 90 4e 0a 00 00 00"));
  EXPECT_EQ(*redis.decode_body("03 61 62 63 90 4e 0a 00 00 00"), r);
  EXPECT_EQ(redis.value(r), platform::json::Json::parse(R"({"url": "abc", "timeout": 10000,
      "poolMaxConnections": 10, "poolTimeoutCreate": null, "poolTimeoutWait": null, "poolTimeoutRecycle": null})"));

  SchemaType<schema::RedisClusterStore> cluster("RedisClusterStore");
  const char* cluster_hex = "01 01 61 90 4e 00 00 00 00 00 01 00 0a 00 00 00";
  auto c = cluster.decode_body(cluster_hex);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->urls, std::vector<std::string>{"a"});
  EXPECT_TRUE(c->readFromReplicas);
  EXPECT_EQ(cluster.body(*c), hex(cluster_hex));
  EXPECT_FALSE(cluster.decode_body("01 01 61 90 4e 00 00 00 00 00 02 00 0a 00 00 00"));  // readFromReplicas 02
  EXPECT_FALSE(cluster.decode_body("01 01 61 90 4e 00 00 00 00 00 01 02 0a 00 00 00"));  // protocolVersion 02
  EXPECT_EQ(cluster.decode_body("01 01 61 90 4e 00 00 00 00 00 01 01 0a 00 00 00")->protocolVersion,
            schema::RedisProtocol::resp3);

  SchemaType<schema::RedisSentinelStore> sentinel("RedisSentinelStore");
  auto s = sentinel.read(R"({"urls": {"redis://s:26379": true}, "sentinelUsername": "u"})");
  EXPECT_EQ(s.serviceName, "mymaster");
  EXPECT_EQ(s.sentinelUsername, "u");
  const auto bytes = sentinel.body(s);
  pickle::Reader reader(std::span<const std::uint8_t>(bytes), 0);
  schema::RedisSentinelStore back;
  ASSERT_TRUE(engine::decode(sentinel.type(), &back, reader));
  EXPECT_EQ(back, s);
}

TEST(RedisStoreTest, Validation) {
  SchemaType<schema::RedisStore> redis("RedisStore");
  schema::RedisStore r;
  r.poolMaxConnections = 8192;
  EXPECT_TRUE(redis.findings(r).empty());
  r.poolMaxConnections = 8193;
  EXPECT_EQ(redis.findings(r), std::vector<std::string>{"Property 'poolMaxConnections' exceeds maximum value of 8192"});
  r.poolMaxConnections = 0;
  r.url = "";
  EXPECT_EQ(redis.findings(r), (std::vector<std::string>{"Property 'url' is required",
                                                         "Property 'poolMaxConnections' is below minimum value of 1"}));

  SchemaType<schema::RedisClusterStore> cluster("RedisClusterStore");
  struct Case {
    const char* json;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {R"({"maxRetryWait": 0})",
       {"Invalid value '0' for property 'maxRetryWait'", "Property 'maxRetryWait' is below minimum value of 1"}},
      {R"({"maxRetryWait": 1024, "minRetryWait": 1})", {}},
      {R"({"minRetryWait": 1025})", {"Property 'minRetryWait' exceeds maximum value of 1024"}},
      {R"({"maxRetries": 1024})", {}},
      {R"({"maxRetries": 1025})", {"Property 'maxRetries' exceeds maximum value of 1024"}},
      {R"({"maxRetries": 0})", {"Property 'maxRetries' is below minimum value of 1"}},
      {R"({"authUsername": ""})", {"Property 'authUsername' is required"}},
      {R"({"authSecret": {"@type": "File", "filePath": ""}})", {"Property 'filePath' is required"}},
      {R"({"urls": {}})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cluster.findings(cluster.read(c.json)), c.findings) << c.json;
  schema::RedisClusterStore empty_url;
  empty_url.urls = {"", "redis://x"};
  EXPECT_EQ(cluster.findings(empty_url), std::vector<std::string>{"Property 'urls' is required"});

  SchemaType<schema::RedisSentinelStore> sentinel("RedisSentinelStore");
  schema::RedisSentinelStore s;
  s.serviceName = "";
  s.sentinelUsername = "";
  EXPECT_EQ(sentinel.findings(s), (std::vector<std::string>{"Property 'serviceName' is required",
                                                            "Property 'sentinelUsername' is required"}));
}

}  // namespace
}  // namespace v016::registry
