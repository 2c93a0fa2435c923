// The structures many kinds share beyond their case tables
// (tests/fixtures/registry/v1/types/, the store connection settings among
// them): values JSON cannot give, decoded values, event names, string maps
// and id sets.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema.h"
#include "v1/trc/event_type.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using support::hex;
namespace s = schema;

template <class T>
std::vector<std::uint8_t> encode_shared_structures(std::string_view type, const T& value) {
  pickle::Writer w;
  engine::encode(*desc::find_type(type), &value, w);
  return w.take();
}

template <class T>
std::optional<T> decode_shared_structures(std::string_view type, const std::vector<std::uint8_t>& bytes) {
  pickle::Reader r(bytes, 0);
  T value{};
  if (!engine::decode(*desc::find_type(type), &value, r, engine::DecodeContext{0})) return std::nullopt;
  if (r.position() != bytes.size()) return std::nullopt;
  return value;
}

template <class T>
ValidationErrors validate(std::string_view type, const T& value) {
  ValidationErrors out;
  engine::validate(*desc::find_type(type), &value, out);
  return out;
}

Property prop_shared_structures(const char* name) { return Property::parse(name).value(); }

TEST(SharedStructuresTest, ASecretThatMustBePresentHasNoNoneVariant) {
  EXPECT_FALSE(decode_shared_structures<s::SecretKey>("SecretKey", hex("07 0A 00 01 01")));
}

TEST(SharedStructuresTest, ExpressionEntriesAreNumberedByPositionWhenDecoded) {
  s::Expression e{};
  e.match.push_back({7, {"a", "b"}});
  e.else_ = "c";
  // Expression: match count 1, one entry body, else "c".
  const auto bytes = hex("36 00 05 01 03 1A 00 05 01 03 61 03 62 03 63");
  EXPECT_EQ(encode_shared_structures("Expression", e), bytes);
  auto back = decode_shared_structures<s::Expression>("Expression", bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->match.size(), 1u);
  EXPECT_EQ(back->match[0].number, 0u);  // numbered by position
  EXPECT_EQ(back->match[0].value.if_, "a");
}

TEST(SharedStructuresTest, ValidationFindings) {
  // Half a millisecond, which JSON cannot give.
  s::Rate half{1, types::Duration{0, 500000}};
  EXPECT_EQ(validate("Rate", half).size(), 2u);

  // Empty URLs (JSON refuses a blank key) and 1024 ms and 1 ns.
  s::RedisClusterStore cluster{};
  cluster.urls = {"", ""};
  cluster.maxRetryWait = types::Duration::from_millis(2000);
  cluster.minRetryWait = types::Duration{1, 24000001};  // 1024 ms and 1 ns
  cluster.maxRetries = 0;
  EXPECT_EQ(validate("RedisClusterStore", cluster),
            (ValidationErrors{ValidationError::required(prop_shared_structures("urls")), ValidationError::required(prop_shared_structures("urls")),
                              ValidationError::max_value(prop_shared_structures("maxRetryWait"), 1024),
                              ValidationError::max_value(prop_shared_structures("minRetryWait"), 1024),
                              ValidationError::min_value(prop_shared_structures("maxRetries"), 1)}));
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
