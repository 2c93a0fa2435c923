// The coordinator union and the Redis connection structures: stored bytes
// in both directions, corrupt values, the JSON form, validation and the
// generic value.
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

// A NATS coordinator with the address "a" and every other field at its
// default: 5000, 10000 and 60000 ms, capacities 2048, 65535 and 65536,
// no-echo on, TLS off, no secret, user "tarnwick", no credentials.
const char* kNatsHex =
    "00 03 01 01 61 00 88 27 90 4e e0 d4 03 80 10 ff ff 03 80 80 04 01 00 00 01 08 74 61 72 6e 77 69 63 6b 00";

TEST(CoordinatorTest, StoredExamplesInBothDirections) {
  const auto& t = coordinator();
  Coordinator disabled;
  EXPECT_EQ(t.record(disabled), hex("00 00"));
  EXPECT_EQ(t.decode("00 00")->variant, Coordinator::kDisabled);
  Coordinator dflt;
  dflt.variant = Coordinator::kDefault;
  EXPECT_EQ(t.record(dflt), hex("00 01"));
  EXPECT_EQ(t.decode("00 01")->variant, Coordinator::kDefault);

  Coordinator zenoh;
  zenoh.variant = Coordinator::kZenoh;
  zenoh.zenoh.config = "abc";
  EXPECT_EQ(t.record(zenoh), hex("00 04 03 61 62 63"));
  EXPECT_EQ(*t.decode("00 04 03 61 62 63"), zenoh);

  const auto k = kafka({"k:1"}, "g");
  EXPECT_EQ(t.record(k), hex("00 02 01 03 6b 3a 31 01 67 88 27 88 27"));
  EXPECT_EQ(*t.decode("00 02 01 03 6b 3a 31 01 67 88 27 88 27"), k);

  Coordinator nats;
  nats.variant = Coordinator::kNats;
  nats.nats.addresses = {"a"};
  EXPECT_EQ(t.record(nats), hex(kNatsHex));
  EXPECT_EQ(*t.decode(kNatsHex), nats);
}

TEST(CoordinatorTest, CorruptAndOddValues) {
  const auto& t = coordinator();
  EXPECT_FALSE(t.decode("00 08"));
  EXPECT_FALSE(t.decode("00 80 80 80"));
  EXPECT_EQ(t.decode("00 80 00")->variant, Coordinator::kDisabled);
  // noEcho byte 02; authUsername marker 02.
  auto nats = hex(kNatsHex);
  auto bad_echo = nats;
  bad_echo[21] = 0x02;
  EXPECT_FALSE(t.decode(bad_echo));
  auto bad_user = nats;
  bad_user[24] = 0x02;
  EXPECT_FALSE(t.decode(bad_user));
  const auto k = hex("00 02 01 03 6b 3a 31 01 67 88 27 88 27");
  for (std::size_t n = 1; n < k.size(); ++n) EXPECT_FALSE(t.decode(std::span(k).first(n))) << n;
  auto longer = k;
  longer.push_back(0xFF);
  EXPECT_TRUE(t.decode(longer));
  // Durations keep whole milliseconds.
  auto sub = kafka({"k:1"}, "g");
  sub.kafka.timeoutMessage = types::Duration{1, 500700000};
  const auto bytes = t.record(sub);
  EXPECT_EQ(bytes, hex("00 02 01 03 6b 3a 31 01 67 dc 0b 88 27"));
  EXPECT_EQ(t.decode(bytes)->kafka.timeoutMessage, (types::Duration{1, 500000000}));
}

TEST(CoordinatorTest, JsonForm) {
  const auto& t = coordinator();
  EXPECT_EQ(t.read(R"({"@type": "Disabled", "brokers": {"k:1": true}})").variant, Coordinator::kDisabled);
  EXPECT_EQ(t.read(R"(["Default"])").variant, Coordinator::kDefault);
  EXPECT_EQ(t.read_error(R"(["Default", 1])"), "invalid length 1, expected 0 elements in sequence");
  auto k = t.read(R"({"@type": "Kafka"})");
  EXPECT_EQ(k.kafka, (schema::KafkaCoordinator{{}, "", types::Duration{5, 0}, types::Duration{5, 0}}));
  auto arr = t.read(R"(["Kafka", {"k:1": true}, "g"])");
  EXPECT_EQ(arr, kafka({"k:1"}, "g"));
  EXPECT_EQ(t.read_error(R"(["Kafka", {}, "g", 1, 2, 3])"), "invalid length 5, expected 4 elements in sequence");
  EXPECT_EQ(t.read(R"({"@type": "Kafka", "timeoutMessage": 1500})").kafka.timeoutMessage,
            (types::Duration{1, 500000000}));
  for (const char* bad : {"1.5", "-1", "\"1500\""})
    EXPECT_EQ(t.read_error(std::string(R"({"@type": "Kafka", "timeoutMessage": )") + bad + "}"), "invalid Duration");
  auto nats = t.read(R"({"@type": "Nats", "authUsername": null, "brokers": {"x": true}})");
  EXPECT_FALSE(nats.nats.authUsername);
  auto nats_default = t.read(R"({"@type": "Nats"})").nats;
  EXPECT_EQ(nats_default.authUsername, "tarnwick");
  EXPECT_TRUE(nats_default.noEcho);
  EXPECT_FALSE(nats_default.useTls);
  EXPECT_EQ(nats_default.capacityReadBuffer, 65535u);
  EXPECT_EQ(nats_default.capacitySubscription, 65536u);
  EXPECT_EQ(t.read_error(R"({"@type": "Nats", "noEcho": 1})"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(t.read(R"({"@type": "Zenoh"})").zenoh.config, "");
  EXPECT_EQ(t.read_error(R"({"@type": "kafka"})"),
            "unknown variant `kafka`, expected one of `Disabled`, `Default`, `Kafka`, `Nats`, `Zenoh`, `Redis`, "
            "`RedisCluster`, `RedisSentinel`");
  EXPECT_EQ(t.read_error(R"({"@type": 5})"), "invalid type: integer `5`, expected variant identifier");
  EXPECT_EQ(t.read_error(R"("Kafka")"), "invalid type: string \"Kafka\", expected internally tagged enum Coordinator");
  EXPECT_EQ(t.read_error("{}"), "missing field `@type`");
  EXPECT_EQ(t.read_error("[]"), "missing field `@type`");
  auto redis = t.read(R"({"@type": "Redis", "url": "redis://h"})");
  EXPECT_EQ(redis.redis.url, "redis://h");
  EXPECT_EQ(redis.redis.poolTimeoutWait, types::Duration::from_millis(30000));
  auto text = t.read(R"({"@type": "Nats", "credentials": {"@type": "Text", "secret": "jwt"}})");
  EXPECT_EQ(text.nats.credentials.variant, schema::SecretTextOptional::kText);
  EXPECT_EQ(text.nats.credentials.text.secret, "jwt");
}

TEST(CoordinatorTest, Validation) {
  const auto& t = coordinator();
  struct Case {
    Coordinator value;
    std::vector<std::string> findings;
  };
  Coordinator nats;
  nats.variant = Coordinator::kNats;
  nats.nats.addresses = {"a"};
  auto zero = nats;
  zero.nats.capacityClient = zero.nats.capacityReadBuffer = zero.nats.capacitySubscription = 0;
  auto empty_user = nats;
  empty_user.nats.authUsername = "";
  auto no_user = nats;
  no_user.nats.authUsername.reset();
  auto env = nats;
  env.nats.authSecret.variant = schema::SecretKeyOptional::kEnvironmentVariable;
  auto text = nats;
  text.nats.credentials.variant = schema::SecretTextOptional::kText;
  Coordinator zenoh;
  zenoh.variant = Coordinator::kZenoh;
  const Case cases[] = {
      {Coordinator{}, {}},
      {kafka({}, ""), {"Property 'brokers' is below minimum length of 1", "Property 'groupId' is required"}},
      {kafka({"", "k"}, "g"), {"Property 'brokers' is required"}},
      {nats, {}},
      {zero,
       {"Property 'capacityClient' is below minimum value of 1", "Property 'capacityReadBuffer' is below minimum value of 1",
        "Property 'capacitySubscription' is below minimum value of 1"}},
      {empty_user, {"Property 'authUsername' is required"}},
      {no_user, {}},
      {env, {"Property 'variableName' is required"}},
      {text, {"Property 'secret' is required"}},
      {zenoh, {"Property 'config' is required"}},
  };
  for (const auto& c : cases) EXPECT_EQ(t.findings(c.value), c.findings);
}

TEST(CoordinatorTest, GenericValue) {
  const auto& t = coordinator();
  Coordinator dflt;
  dflt.variant = Coordinator::kDefault;
  EXPECT_EQ(t.value(dflt), platform::json::Json::parse(R"({"@type": "Default"})"));
  auto v = engine::to_value(t.type(), std::make_unique<Coordinator>(kafka({"k:1"}, "g")).get());
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries.back().first.text(), "@type");
  EXPECT_EQ(v.to_json(), platform::json::Json::parse(R"({"brokers": {"k:1": true}, "groupId": "g",
      "timeoutMessage": 5000, "timeoutSession": 5000, "@type": "Kafka"})"));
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
