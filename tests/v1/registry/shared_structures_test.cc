// The structures many kinds share: secret choices, HTTP authentication,
// rates, expressions and the store connection settings. Stored bytes both
// ways, reader errors and validation findings.
#include <gtest/gtest.h>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema.h"
#include "v1/trc/event_type.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using v016::registry::testing::hex;
namespace s = schema;

template <class T>
std::vector<std::uint8_t> encode(std::string_view type, const T& value) {
  pickle::Writer w;
  engine::encode(*desc::find_type(type), &value, w);
  return w.take();
}

template <class T>
std::optional<T> decode(std::string_view type, const std::vector<std::uint8_t>& bytes) {
  pickle::Reader r(bytes, 0);
  T value{};
  if (!engine::decode(*desc::find_type(type), &value, r, engine::DecodeContext{0})) return std::nullopt;
  if (r.position() != bytes.size()) return std::nullopt;
  return value;
}

template <class T>
std::expected<T, std::string> read(std::string_view type, const char* json) {
  T value{};
  if (auto e = engine::read_json(*desc::find_type(type), Json::parse(json), &value, engine::ReadContext{0}))
    return std::unexpected(e->text());
  return value;
}

// The reader's message, or "" when the value reads.
template <class T>
std::string error_of(std::string_view type, const char* json) {
  auto r = read<T>(type, json);
  return r ? std::string() : r.error();
}

template <class T>
ValidationErrors validate(std::string_view type, const T& value) {
  ValidationErrors out;
  engine::validate(*desc::find_type(type), &value, out);
  return out;
}

Property prop(const char* name) { return Property::parse(name).value(); }

TEST(SharedStructuresTest, SecretChoicesStoreAnIndexAndAOneStringBody) {
  s::SecretKeyOptional none{};
  EXPECT_EQ(encode("SecretKeyOptional", none), hex("01"));
  s::SecretKeyOptional value{};
  value.variant = s::SecretKeyOptional::kValue;
  value.value.secret = "ab";
  const auto bytes = hex("03 16 00 03 01 05 61 62");
  EXPECT_EQ(encode("SecretKeyOptional", value), bytes);
  EXPECT_EQ(decode<s::SecretKeyOptional>("SecretKeyOptional", bytes), value);
  // A body without fields reads as the empty string; index 4 names nothing.
  auto empty = decode<s::SecretKeyOptional>("SecretKeyOptional", hex("07 0A 00 01 01"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->variant, s::SecretKeyOptional::kFile);
  EXPECT_EQ(empty->file.filePath, "");
  EXPECT_FALSE(decode<s::SecretKeyOptional>("SecretKeyOptional", hex("09")));
  EXPECT_FALSE(decode<s::SecretKey>("SecretKey", hex("07 0A 00 01 01")));
}

TEST(SharedStructuresTest, HttpAuthBasicCarriesItsSecretInline) {
  s::HttpAuth auth{};
  auth.variant = s::HttpAuth::kBasic;
  auth.basic.username = "u";
  auth.basic.secret.value.secret = "p";
  const auto bytes = hex("03 2E 00 05 01 03 75 01 12 00 03 01 03 70");
  EXPECT_EQ(encode("HttpAuth", auth), bytes);
  EXPECT_EQ(decode<s::HttpAuth>("HttpAuth", bytes), auth);
  EXPECT_EQ(encode("HttpAuth", s::HttpAuth{}), hex("01"));
}

TEST(SharedStructuresTest, RateAndExpressionBodies) {
  s::Rate rate{5, types::Duration::from_millis(1500)};
  EXPECT_EQ(encode("Rate", rate), hex("16 00 05 01 0B 72 17"));
  EXPECT_EQ(decode<s::Rate>("Rate", hex("16 00 05 01 0B 72 17")), rate);
  s::Expression e{};
  e.match.push_back({7, {"a", "b"}});
  e.else_ = "c";
  // Expression: match count 1, one entry body, else "c".
  const auto bytes = hex("36 00 05 01 03 1A 00 05 01 03 61 03 62 03 63");
  EXPECT_EQ(encode("Expression", e), bytes);
  auto back = decode<s::Expression>("Expression", bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->match.size(), 1u);
  EXPECT_EQ(back->match[0].number, 0u);  // numbered by position
  EXPECT_EQ(back->match[0].value.if_, "a");
}

TEST(SharedStructuresTest, StoreSettingsHeadersAndDefaults) {
  auto header = [](std::string_view type, auto value, std::size_t n) {
    const auto bytes = encode(type, value);
    return std::vector<std::uint8_t>(bytes.begin() + 2, bytes.begin() + 2 + n);
  };
  EXPECT_EQ(header("RedisStore", s::RedisStore{}, 3), hex("0F 09 0E"));
  EXPECT_EQ(header("RedisClusterStore", s::RedisClusterStore{}, 4), hex("1D 13 E0 01"));
  EXPECT_EQ(header("RedisSentinelStore", s::RedisSentinelStore{}, 3), hex("1B 0D 38"));
  EXPECT_EQ(header("PostgreSqlStore", s::PostgreSqlStore{}, 3), hex("19 0D 11"));
  EXPECT_EQ(header("MySqlStore", s::MySqlStore{}, 3), hex("19 0F 61"));
  EXPECT_EQ(header("PostgreSqlSettings", s::PostgreSqlSettings{}, 3), hex("0D 05 01"));
  EXPECT_EQ(header("MySqlSettings", s::MySqlSettings{}, 3), hex("0B 03 01"));
  EXPECT_EQ(header("FoundationDbStore", s::FoundationDbStore{}, 3), hex("0D 0D 00"));
  EXPECT_EQ(encode("SqliteStore", s::SqliteStore{}), hex("12 00 07 05 00 01"));
  const s::RedisStore redis{};
  EXPECT_EQ(redis.url, "redis://127.0.0.1");
  EXPECT_EQ(redis.connectTimeout, types::Duration::from_millis(10000));
  EXPECT_EQ(redis.poolTimeoutCreate, types::Duration::from_millis(30000));
  EXPECT_EQ(s::RedisSentinelStore{}.urls, std::vector<std::string>{"redis://127.0.0.1:26379"});
}

TEST(SharedStructuresTest, FewerStoredFieldsTakeTheDefaultsNotAbsence) {
  // Four fields: the pool time-outs are not stored and keep 30 s.
  auto four = decode<s::RedisStore>("RedisStore", hex("1A 00 09 01 03 61 01 15"));
  ASSERT_TRUE(four);
  EXPECT_EQ(four->poolTimeoutCreate, types::Duration::from_millis(30000));
  // Seven fields with bit 1 clear: absent.
  auto seven = decode<s::RedisStore>("RedisStore", hex("36 00 0F 09 0C 03 61 01 15 84 A9 03 84 A9 03"));
  ASSERT_TRUE(seven);
  EXPECT_FALSE(seven->poolTimeoutCreate);
  EXPECT_TRUE(seven->poolTimeoutWait);
  // protocolVersion 2 and poolRecyclingMethod 3 are corrupt.
  auto cluster = encode("RedisClusterStore", s::RedisClusterStore{});
  s::RedisClusterStore resp3{};
  resp3.protocolVersion = s::RedisProtocol::resp3;
  auto bad = encode("RedisClusterStore", resp3);
  std::size_t at = 0;
  while (at < bad.size() && bad[at] == cluster[at]) ++at;
  ASSERT_EQ(bad[at], 0x03);  // index 1
  bad[at] = 0x05;            // index 2
  EXPECT_TRUE(decode<s::RedisClusterStore>("RedisClusterStore", cluster));
  EXPECT_FALSE(decode<s::RedisClusterStore>("RedisClusterStore", bad));
}

TEST(SharedStructuresTest, UnionReaderErrors) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"null", "invalid type: null, expected internally tagged enum SecretKeyOptional"},
      {"{}", "missing field `@type`"},
      {"[]", "missing field `@type`"},
      {R"({"@type": "Secret"})", "unknown variant `Secret`, expected one of `None`, `Value`, `EnvironmentVariable`, `File`"},
      {R"({"@type": 4})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"({"@type": true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"(["Value", "a", "b"])", "invalid length 2, expected 1 element in sequence"},
      {R"({"@type": "Value", "secret": 1})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = read<s::SecretKeyOptional>("SecretKeyOptional", c.json);
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
  }
  auto by_index = read<s::SecretKeyOptional>("SecretKeyOptional", R"({"secret": "x", "@type": 1})");
  ASSERT_TRUE(by_index);
  EXPECT_EQ(by_index->variant, s::SecretKeyOptional::kValue);
  EXPECT_EQ(by_index->value.secret, "x");
  auto by_array = read<s::HttpAuth>("HttpAuth", R"(["Basic", "u", {"@type": "File", "filePath": "/p"}])");
  ASSERT_TRUE(by_array);
  EXPECT_EQ(by_array->basic.secret.file.filePath, "/p");
  auto none = read<s::SecretKeyOptional>("SecretKeyOptional", R"({"@type": "None", "secret": 5})");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->variant, s::SecretKeyOptional::kNone);
}

TEST(SharedStructuresTest, ExpressionAndRateReaders) {
  auto e = read<s::Expression>("Expression", R"({"match": {"10": ["a", "b"], "+2": {"if": "c"}, "02": {"then": "d"}}})");
  ASSERT_TRUE(e) << e.error();
  ASSERT_EQ(e->match.size(), 2u);
  EXPECT_EQ(e->match[0].number, 2u);
  EXPECT_EQ(e->match[0].value.if_, "");
  EXPECT_EQ(e->match[0].value.then_, "d");
  EXPECT_EQ(e->match[1].number, 10u);
  EXPECT_EQ(engine::write_json(*desc::find_type("Expression"), &*e),
            Json::parse(R"({"else": "", "match": {"10": {"if": "a", "then": "b"}, "2": {"if": "", "then": "d"}}})"));
  struct Case {
    const char* type;
    const char* json;
    const char* message;
  } cases[] = {
      {"Expression", R"({"match": {"x": 1}})", "invalid integer key: x"},
      {"Expression", R"({"match": {"4294967296": {}}})", "invalid integer key: 4294967296"},
      {"Expression", R"({"match": []})", "invalid type: sequence, expected a map of string keys to values"},
      {"Expression", R"({"match": {"1": 5}})", "invalid type: integer `5`, expected struct ExpressionMatch"},
      {"Expression", R"([{}, "a", 1])", "invalid length 3, expected fewer elements in array"},
      {"Expression", "5", "invalid type: integer `5`, expected struct Expression"},
      {"Rate", R"({"count": -1})", "invalid value: integer `-1`, expected u64"},
      {"Rate", R"({"period": 1.5})", "invalid Duration"},
      {"Rate", R"({"period": "1s"})", "invalid Duration"},
      {"Rate", R"([1, 2, 3])", "invalid length 3, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    auto r = std::string(c.type) == "Rate" ? error_of<s::Rate>("Rate", c.json)
                                           : error_of<s::Expression>("Expression", c.json);
    EXPECT_EQ(r, c.message) << c.json;
  }
  auto rate = read<s::Rate>("Rate", "[3, 1500]");
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->period, types::Duration::from_millis(1500));
}

TEST(SharedStructuresTest, StoreSettingsReaders) {
  auto pg = read<s::PostgreSqlStore>("PostgreSqlStore", R"({"host": "db", "authUsername": null, "connectTimeout": null,
      "readReplicas": {"1": {"host": "r1"}, "0": ["r0", 6000]}})");
  ASSERT_TRUE(pg) << pg.error();
  EXPECT_FALSE(pg->authUsername);
  EXPECT_FALSE(pg->connectTimeout);
  ASSERT_EQ(pg->readReplicas.size(), 2u);
  EXPECT_EQ(pg->readReplicas[0].value.host, "r0");
  EXPECT_EQ(pg->readReplicas[0].value.port, 6000u);
  EXPECT_EQ(pg->readReplicas[1].value.authUsername, "tarnwick");
  auto dflt = read<s::PostgreSqlStore>("PostgreSqlStore", "{}");
  ASSERT_TRUE(dflt);
  EXPECT_EQ(dflt->authUsername, "tarnwick");
  EXPECT_EQ(dflt->connectTimeout, types::Duration::from_millis(15000));
  EXPECT_EQ(error_of<s::PostgreSqlStore>("PostgreSqlStore", R"({"readReplicas": []})"),
            "invalid type: sequence, expected a map of string keys to values");
  EXPECT_EQ(error_of<s::PostgreSqlStore>("PostgreSqlStore", R"({"poolRecyclingMethod": "Fast"})"),
            "unknown variant `Fast`, there are no variants");
  EXPECT_EQ(read<s::MySqlStore>("MySqlStore", R"({"poolMinConnections": null})")->poolMinConnections, std::nullopt);
  EXPECT_EQ(error_of<s::SqliteStore>("SqliteStore", R"({"path": null})"),
            "invalid type: null, expected a string");
  auto fdb = read<s::FoundationDbStore>("FoundationDbStore", R"({"transactionTimeout": 5000})");
  ASSERT_TRUE(fdb);
  EXPECT_EQ(fdb->transactionTimeout, types::Duration::from_millis(5000));
  EXPECT_EQ(engine::write_json(*desc::find_type("FoundationDbStore"), &*fdb).dump(),
            R"({"clusterFile":null,"datacenterId":null,"machineId":null,"transactionRetryDelay":null,)"
            R"("transactionRetryLimit":null,"transactionTimeout":5000})");
}

TEST(SharedStructuresTest, ValidationFindings) {
  EXPECT_TRUE(validate("SecretKeyOptional", s::SecretKeyOptional{}).empty());
  s::SecretKeyOptional file{};
  file.variant = s::SecretKeyOptional::kFile;
  EXPECT_EQ(validate("SecretKeyOptional", file), ValidationErrors{ValidationError::required(prop("filePath"))});

  s::Expression e{};
  e.match.push_back({0, {}});
  EXPECT_EQ(validate("Expression", e),
            (ValidationErrors{ValidationError::required(prop("if")), ValidationError::required(prop("then")),
                              ValidationError::required(prop("else"))}));

  EXPECT_EQ(validate("Rate", s::Rate{}),
            (ValidationErrors{ValidationError::min_value(prop("count"), 1), ValidationError::invalid(prop("period"), "0"),
                              ValidationError::min_value(prop("period"), 1)}));
  s::Rate half{1, types::Duration{0, 500000}};
  EXPECT_EQ(validate("Rate", half).size(), 2u);
  EXPECT_TRUE(validate("Rate", s::Rate{1, types::Duration::from_millis(1)}).empty());

  s::RedisClusterStore cluster{};
  cluster.urls = {"", ""};
  cluster.maxRetryWait = types::Duration::from_millis(2000);
  cluster.minRetryWait = types::Duration{1, 24000001};  // 1024 ms and 1 ns
  cluster.maxRetries = 0;
  EXPECT_EQ(validate("RedisClusterStore", cluster),
            (ValidationErrors{ValidationError::required(prop("urls")), ValidationError::required(prop("urls")),
                              ValidationError::max_value(prop("maxRetryWait"), 1024),
                              ValidationError::max_value(prop("minRetryWait"), 1024),
                              ValidationError::min_value(prop("maxRetries"), 1)}));

  s::PostgreSqlStore pg{};
  pg.host = "db";
  pg.readReplicas.push_back({0, {}});
  pg.readReplicas[0].value.port = 70000;
  EXPECT_EQ(validate("PostgreSqlStore", pg),
            (ValidationErrors{ValidationError::required(prop("host")), ValidationError::max_value(prop("port"), 65535)}));

  s::MySqlStore my{};
  my.host = "db";
  my.maxAllowedPacket = 1023;
  EXPECT_EQ(validate("MySqlStore", my), ValidationErrors{ValidationError::min_value(prop("maxAllowedPacket"), 1024)});
}

}  // namespace
}  // namespace v1::registry

namespace v1::registry {
namespace {

TEST(SharedStructuresTest, EventFieldsCarryTheDottedName) {
  const desc::TypeDesc event{desc::TypeCode::Event};
  const auto first = v1::trc::EventType::all()[0];
  std::uint16_t code = first.code();
  const auto json = engine::write_json(event, &code);
  EXPECT_EQ(json, platform::json::Json(std::string(first.name())));
  std::uint16_t back = 0xFFFF;
  EXPECT_FALSE(engine::read_json(event, json, &back, {}));
  EXPECT_EQ(back, code);
  EXPECT_EQ(engine::read_json(event, platform::json::Json("no.such-event"), &back, {})->text(),
            "unknown variant `no.such-event`, there are no variants");
  pickle::Writer w;
  engine::encode(event, &code, w);
  pickle::Reader r(w.bytes(), 0);
  EXPECT_TRUE(engine::decode(event, &back, r, {}));
  EXPECT_EQ(back, code);
}

}  // namespace
}  // namespace v1::registry

namespace v1::registry {
namespace {

TEST(SharedStructuresTest, StringMapsAndIdSets) {
  const desc::TypeDesc text{desc::TypeCode::String};
  const desc::TypeDesc map{desc::TypeCode::Map, nullptr, nullptr, nullptr, &text, &text, nullptr,
                           &desc::map_ops<std::string, std::string>};
  std::vector<std::pair<std::string, std::string>> pairs;
  EXPECT_FALSE(engine::read_json(map, platform::json::Json::parse(R"({"": "e", "b": "1", "a": "2"})"), &pairs, {}));
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"", "e"}, {"a", "2"}, {"b", "1"}}));
  EXPECT_EQ(engine::read_json(map, platform::json::Json::parse("[]"), &pairs, {})->text(),
            "invalid type: sequence, expected a valid map");
  EXPECT_EQ(engine::read_json(map, platform::json::Json::parse(R"({"a": 1})"), &pairs, {})->text(),
            "invalid type: integer `1`, expected a string");
  pairs = {{"k", "1"}, {"k", "2"}};
  EXPECT_EQ(engine::write_json(map, &pairs), platform::json::Json::parse(R"({"k": "2"})"));

  const desc::TypeDesc id{desc::TypeCode::Id};
  const desc::TypeDesc ids{desc::TypeCode::Set, nullptr, nullptr, nullptr, &id, nullptr, nullptr,
                           &desc::vector_ops<std::uint64_t>};
  std::vector<std::uint64_t> set;
  EXPECT_FALSE(engine::read_json(ids, platform::json::Json::parse(R"({"aa": true, "b": true, "a": true, "c": null})"),
                                 &set, {}));
  EXPECT_EQ(set, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(engine::read_json(ids, platform::json::Json::parse(R"({" b": true})"), &set, {})->text(),
            "invalid map key:  b");
  EXPECT_EQ(engine::read_json(ids, platform::json::Json::parse(R"({"b": 1})"), &set, {})->text(),
            "invalid type: integer `1`, expected a boolean");
}

}  // namespace
}  // namespace v1::registry
