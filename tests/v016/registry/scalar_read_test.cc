// The JSON readers, writers and generic values of single scalar values,
// through the engine with a bare type descriptor.
#include <gtest/gtest.h>

#include <bit>

#include "generic/registry/types/ip.h"
#include "kind_test_util.h"
#include "v016/trc/event_type.h"

namespace v016::registry {
namespace {

using desc::TypeCode;
using support::hex;
using testing::parse;

template <class T>
std::expected<T, std::string> read_as(TypeCode code, std::string_view json) {
  desc::TypeDesc t{code};
  T value{};
  if (auto e = engine::read_json(t, parse(json), &value, {0})) return std::unexpected(e->text());
  return value;
}

template <class T>
std::vector<std::uint8_t> stored(TypeCode code, T value) {
  desc::TypeDesc t{code};
  pickle::Writer w;
  engine::encode(t, &value, w);
  return w.take();
}

TEST(ScalarReadTest, Floats) {
  EXPECT_EQ(read_as<double>(TypeCode::F64, "5"), 5.0);
  EXPECT_EQ(read_as<double>(TypeCode::F64, "-3"), -3.0);
  EXPECT_EQ(read_as<double>(TypeCode::F64, "0.25"), 0.25);
  for (const char* bad : {"true", R"("5")", "null"})
    EXPECT_EQ(read_as<double>(TypeCode::F64, bad).error(), "invalid Float") << bad;
  EXPECT_EQ(stored(TypeCode::F64, 0.7), hex("E6 CC 99 B3 E6 CC 99 F3 3F"));
  EXPECT_EQ(stored(TypeCode::F64, 0.0), hex("00"));
  EXPECT_EQ(stored(TypeCode::F64, 5.0), [] {
    pickle::Writer w;
    w.put_varint(0x4014000000000000ULL);
    return w.take();
  }());
  EXPECT_EQ(stored(TypeCode::I64, std::int64_t{-1}), hex("FF FF FF FF FF FF FF FF FF 01"));
}

TEST(ScalarReadTest, DurationsAndDates) {
  EXPECT_EQ(read_as<types::Duration>(TypeCode::Duration, "1500"), (types::Duration{1, 500000000}));
  EXPECT_EQ(read_as<types::Duration>(TypeCode::Duration, "18446744073709551615")->millis(), UINT64_MAX);
  for (const char* bad : {"-1", "1.5", R"("1500")", "null"})
    EXPECT_EQ(read_as<types::Duration>(TypeCode::Duration, bad).error(), "invalid Duration") << bad;
  EXPECT_EQ(stored(TypeCode::Duration, types::Duration{1, 500000000}), hex("DC 0B"));
  EXPECT_EQ(stored(TypeCode::Duration, types::Duration{0, 1999999}), hex("01"));
  EXPECT_EQ(read_as<types::UtcDateTime>(TypeCode::DateTime, R"("1970-01-02T01:00:00+01:00")"), 86400);
  EXPECT_EQ(read_as<types::UtcDateTime>(TypeCode::DateTime, R"("1970-01-02T00:00")").error(), "invalid DateTime");
  EXPECT_EQ(stored(TypeCode::DateTime, types::UtcDateTime{1704103200}), hex("00 00 00 00 65 92 8D 20"));
  types::UtcDateTime zero = 0;
  EXPECT_EQ(engine::to_value(desc::TypeDesc{TypeCode::DateTime}, &zero).to_json(), "1970-01-01T00:00:00Z");
  types::Duration d{1, 999999999};
  EXPECT_EQ(engine::to_value(desc::TypeDesc{TypeCode::Duration}, &d).to_json(), 1999u);
}

TEST(ScalarReadTest, IdsAndAddresses) {
  const std::pair<const char*, std::uint64_t> ids[] = {
      {R"("a")", 0}, {R"("ba")", 32}, {R"("3")", 31}, {R"("baaaaaaaaaaaa")", 1ULL << 60},
      {R"("p333333333333")", UINT64_MAX}, {R"("")", 0}, {R"("Ka")", 320}, {R"("q333333333333")", (1ULL << 60) - 1},
  };
  for (auto [json, want] : ids) EXPECT_EQ(read_as<std::uint64_t>(TypeCode::Id, json), want) << json;
  EXPECT_EQ(read_as<std::uint64_t>(TypeCode::Id, R"("Aa")").error(), "invalid JMAP ID");
  EXPECT_EQ(read_as<std::uint64_t>(TypeCode::Id, R"("-1")").error(), "invalid JMAP ID");
  EXPECT_EQ(read_as<std::uint64_t>(TypeCode::Id, "5").error(), "invalid type: integer `5`, expected a borrowed string");
  EXPECT_EQ(read_as<types::IpAddr>(TypeCode::IpAddr, R"("10.0.0.256")").error(), "invalid IpAddr");
  EXPECT_EQ(stored(TypeCode::IpAddr, *types::parse_ip_addr("::1")), hex("06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"));
  EXPECT_EQ(read_as<types::IpAddrOrMask>(TypeCode::IpMask, R"("10.0.0.0/7")").error(), "invalid IpAddrOrMask");
  EXPECT_EQ(stored(TypeCode::IpMask, *read_as<types::IpAddrOrMask>(TypeCode::IpMask, R"("10.0.0.0/8")")),
            hex("04 0A 00 00 00 FF 00 00 00"));
}

TEST(ScalarReadTest, EventTypes) {
  const auto event = v016::trc::EventType::all()[3];
  const std::string name(event.name());
  EXPECT_EQ(read_as<std::uint16_t>(TypeCode::Event, "\"" + name + "\""), event.code());
  EXPECT_EQ(read_as<std::uint16_t>(TypeCode::Event, R"("no.such-event")").error(),
            "unknown variant `no.such-event`, there are no variants");
  std::uint16_t code = event.code();
  EXPECT_EQ(engine::to_value(desc::TypeDesc{TypeCode::Event}, &code).to_json(), name);
  auto bytes = stored(TypeCode::Event, code);
  pickle::Reader r(bytes, 0);
  std::uint16_t back = 0;
  EXPECT_TRUE(engine::decode(desc::TypeDesc{TypeCode::Event}, &back, r));
  EXPECT_EQ(back, code);
  // A code that names no event type is corrupt.
  std::uint16_t unknown = 0xFFFF;
  while (v016::trc::EventType::from_code(unknown)) --unknown;
  auto bad = stored(TypeCode::Event, unknown);
  pickle::Reader rb(bad, 0);
  EXPECT_FALSE(engine::decode(desc::TypeDesc{TypeCode::Event}, &back, rb));
  // Sets of event types are keyed by their dotted names.
  desc::TypeDesc element{TypeCode::Event};
  desc::TypeDesc set{TypeCode::Set, nullptr, nullptr, nullptr, &element, nullptr, nullptr, &desc::vector_ops<std::uint16_t>};
  std::vector<std::uint16_t> events;
  EXPECT_FALSE(engine::read_json(set, parse("{\"" + name + "\": true}"), &events, {0}));
  EXPECT_EQ(events, std::vector<std::uint16_t>{code});
  EXPECT_EQ(engine::read_json(set, parse(R"({"x": true})"), &events, {0})->text(), "invalid map key: x");
}

}  // namespace
}  // namespace v016::registry

#include "v016/registry/schema_helpers.h"

namespace v016::registry::schema {
namespace {

TEST(SchemaHelpersTest, MatchListFromPairs) {
  auto list = match_list_from_pairs({std::pair{std::string("a"), std::string("b")}, std::nullopt,
                                     std::pair{std::string("c"), std::string("d")}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].number, 0u);
  EXPECT_EQ(list[0].value.if_, "a");
  EXPECT_EQ(match_list_from_pairs({}).size(), 0u);
}

TEST(SchemaHelpersTest, TraceValueTypeNames) {
  EXPECT_EQ(trace_value_type_from_name("UTCDateTime"), 5);
  EXPECT_EQ(trace_value_type_from_name("Null"), 10);
  EXPECT_EQ(trace_value_type_from_name("string").error().text(),
            "unknown variant `string`, expected one of `String`, `UnsignedInt`, `Integer`, `Boolean`, `Float`, "
            "`UTCDateTime`, `Duration`, `IpAddr`, `List`, `Event`, `Null`");
}

}  // namespace
}  // namespace v016::registry::schema
