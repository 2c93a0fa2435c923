#include "v1/trc/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace v1::trc {
namespace {

namespace detail = generic::trc::detail;
using generic::trc::StringSink;
using generic::trc::Text;

std::vector<uint8_t> bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(ValueTest, TextForms) {
  struct Case {
    const char* what;
    Value value;
    std::string_view text;
  };
  const std::string largest = "17976931348623157" + std::string(292, '0');
  const std::string smallest = "0." + std::string(323, '0') + "5";
  Case cases[] = {
      {"owned string", Value::string("a text longer than twenty-four bytes"), "a text longer than twenty-four bytes"},
      {"fixed string", Value::fixed("v1/store/x.cc:7"), "v1/store/x.cc:7"},
      {"uint", Value::uint(18446744073709551615ull), "18446744073709551615"},
      {"negative int", Value::sint(-42), "-42"},
      {"int", Value::sint(7), "7"},
      {"timestamp", Value::timestamp(1700000000), "1700000000"},
      {"duration", Value::duration(1500), "1500"},
      {"float", Value::float64(0.5), "0.5"},
      {"whole float", Value::float64(3.0), "3"},
      {"large float", Value::float64(1e20), "100000000000000000000"},
      {"small float", Value::float64(1e-7), "0.0000001"},
      {"shortest float", Value::float64(0.1), "0.1"},
      // The nearest double to 1e23 is 99999999999999991611392; its shortest
      // digits are "1", padded with zeros.
      {"shortest digits padded", Value::float64(1e23), "100000000000000000000000"},
      {"negative small float", Value::float64(-1.5e-7), "-0.00000015"},
      {"fraction", Value::float64(123456.789), "123456.789"},
      {"largest float", Value::float64(std::numeric_limits<double>::max()), largest},
      {"smallest float", Value::float64(std::numeric_limits<double>::denorm_min()), smallest},
      {"NaN", Value::float64(std::nan("")), "NaN"},
      {"inf", Value::float64(std::numeric_limits<double>::infinity()), "inf"},
      {"-inf", Value::float64(-std::numeric_limits<double>::infinity()), "-inf"},
      {"empty bytes", Value::from_bytes({}), ""},
      {"one byte", Value::from_bytes(bytes({0xFF})), "/w=="},
      {"two bytes", Value::from_bytes(bytes({0xFB, 0xFF})), "+/8="},
      {"three bytes", Value::from_bytes(bytes({'a', 'b', 'c'})), "YWJj"},
      {"four bytes", Value::from_bytes(bytes({'a', 'b', 'c', 'd'})), "YWJjZA=="},
      {"true", Value::boolean(true), "true"},
      {"false", Value::boolean(false), "false"},
      {"ipv4", Value::ipv4({192, 168, 0, 1}), "192.168.0.1"},
      {"ipv6 loopback", Value::ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
      {"ipv6 unspecified", Value::ipv6({}), "::"},
      {"ipv6 longest run", Value::ipv6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}), "2001:db8::1:0:0:1"},
      {"ipv6 single zero group", Value::ipv6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}),
       "2001:db8:0:1:1:1:1:1"},
      {"ipv6 mapped", Value::ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 1}), "::ffff:10.0.0.1"},
      {"empty array", Value::array({}), "[]"},
      {"none", Value::none(), "(null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.to_string(), c.text) << c.what;

  Value::Array items;
  items.push_back(Value::uint(1));
  items.push_back(Value::string("x"));
  items.push_back(Value::none());
  EXPECT_EQ(Value::array(std::move(items)).to_string(), "[1, x, (null)]");
}

TEST(ValueTest, FloatPrecisionIsHonoured) {
  std::string out;
  StringSink sink(out);
  ASSERT_TRUE(Value::float64(2.0 / 3.0).fmt(sink, 2));
  EXPECT_EQ(out, "0.67");
}

TEST(ValueTest, NestedEventRendersInsideBraces) {
  Error inner = Error(StoreEvent::NotFound).ctx(Key::Key, Value::string("abc"));
  Error outer = Error(StoreEvent::UnexpectedError).ctx(Key::Reason, Value::event(std::move(inner)));
  EXPECT_EQ(outer.to_string(),
            "Unexpected store error (store.unexpected-error): reason = "
            "{Record not found in database (store.not-found): key = abc}");
}

TEST(ValueTest, TakeLeavesNone) {
  Error e = Error::corrupted_key(bytes({1}), bytes({2}), "here:1");
  Value taken = e.event().find(Key::Value)->take();
  EXPECT_EQ(taken.kind(), Value::Kind::Bytes);
  EXPECT_EQ(e.event().find(Key::Value)->kind(), Value::Kind::None);
  EXPECT_EQ(e.to_string(), "Data corruption detected (store.data-corruption): key = AQ==, value = (null), causedBy = here:1");
}

TEST(ErrorTest, TextForms) {
  struct Case {
    const char* what;
    Error error;
    std::string_view text;
  };
  Case cases[] = {
      {"no context", Error(RegistryEvent::DeserializationError),
       "Registry deserialization error (registry.deserialization-error)"},
      {"one pair", Error(StoreEvent::NotFound).ctx(Key::Key, Value::string("abc")),
       "Record not found in database (store.not-found): key = abc"},
      {"reason and location", Error(StoreEvent::SqliteError).reason("disk I/O error").caused_by("v1/store/a.cc:9"),
       "SQLite error (store.sqlite-error): reason = disk I/O error, causedBy = v1/store/a.cc:9"},
      {"worked example", Error(StoreEvent::MysqlError).reason("T"), "MySQL error (store.mysql-error): reason = T"},
      {"repeated key in append order",
       Error(StoreEvent::SqliteError).caused_by("inner.cc:1").caused_by("outer.cc:2"),
       "SQLite error (store.sqlite-error): causedBy = inner.cc:1, causedBy = outer.cc:2"},
      {"corrupted key without value", Error::corrupted_key(bytes({'a', 'b', 'c'}), std::nullopt, "v1/store/k.cc:3"),
       "Data corruption detected (store.data-corruption): key = YWJj, causedBy = v1/store/k.cc:3"},
      {"corrupted key with empty value", Error::corrupted_key(bytes({'a'}), std::span<const uint8_t>(), "k.cc:3"),
       "Data corruption detected (store.data-corruption): key = YQ==, value = , causedBy = k.cc:3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.to_string(), c.text) << c.what;
}

TEST(ErrorTest, CorruptedKeyPairs) {
  const Error without = Error::corrupted_key(bytes({1, 2}), std::nullopt, "x.cc:1");
  ASSERT_EQ(without.event().keys.size(), 2u);
  EXPECT_EQ(without.event().keys[0].first, Key::Key);
  EXPECT_EQ(without.event().keys[1].first, Key::CausedBy);
  EXPECT_EQ(without.event_type(), EventType::from_code(494));

  const Error with = Error::corrupted_key(bytes({1, 2}), bytes({3}), "x.cc:1");
  ASSERT_EQ(with.event().keys.size(), 3u);
  EXPECT_EQ(with.event().keys[1].first, Key::Value);
  EXPECT_EQ(with.event().keys[2].first, Key::CausedBy);
  EXPECT_TRUE(std::get<Text>(with.event().keys[2].second.variant()).is_fixed());
}

TEST(ErrorTest, ManyAppendsKeepOrderAndTheFirstPairWins) {
  Error e(StoreEvent::UnexpectedError);
  EXPECT_EQ(e.event().keys.capacity(), 0u);
  for (uint64_t i = 0; i < 12; ++i) e.ctx(Key::Id, Value::uint(i));
  ASSERT_EQ(e.event().keys.size(), 12u);
  for (uint64_t i = 0; i < 12; ++i) EXPECT_EQ(std::get<uint64_t>(e.event().keys[i].second.variant()), i);
  EXPECT_EQ(std::get<uint64_t>(e.event().find(Key::Id)->variant()), 0u);
  EXPECT_EQ(e.event().find(Key::Reason), nullptr);
}

TEST(ErrorTest, RoomGrowsByTheFiveMoreRule) {
  Error e(StoreEvent::UnexpectedError);
  std::vector<size_t> capacities;
  for (int i = 0; i < 7; ++i) {
    e.ctx(Key::Id, Value::uint(1));
    capacities.push_back(e.event().keys.capacity());
  }
  // Empty: exactly five; then twice the room whenever fewer than five are free.
  EXPECT_EQ(capacities, (std::vector<size_t>{5, 10, 10, 10, 10, 10, 20}));
}

// A sink that accepts a number of writes, then refuses every later one.
class RefusingSink : public TextSink {
 public:
  explicit RefusingSink(int accepted) : accepted_(accepted) {}
  bool write(std::string_view text) override {
    ++calls;
    if (accepted_-- <= 0) return false;
    out += text;
    return true;
  }
  int calls = 0;
  std::string out;

 private:
  int accepted_;
};

TEST(ErrorTest, RefusedWriteStopsTheTextForm) {
  const Error e = Error(StoreEvent::NotFound).ctx(Key::Key, Value::string("abc"));
  RefusingSink none(0);
  EXPECT_FALSE(e.fmt(none));
  EXPECT_EQ(none.calls, 1);
  EXPECT_EQ(none.out, "");

  RefusingSink some(2);
  EXPECT_FALSE(e.fmt(some));
  EXPECT_EQ(some.calls, 3);
  EXPECT_EQ(some.out, "Record not found in database (");
}

TEST(ErrorTest, DiagnosticForms) {
  const Error e = Error(StoreEvent::MysqlError).reason("T");
  EXPECT_EQ(diag_string(e), "Error(Event { inner: Store(MysqlError), keys: [(Reason, String(\"T\"))] })");
  EXPECT_EQ(diag_string(e, DiagLayout::MultiLine),
            "Error(\n"
            "    Event {\n"
            "        inner: Store(\n"
            "            MysqlError,\n"
            "        ),\n"
            "        keys: [\n"
            "            (\n"
            "                Reason,\n"
            "                String(\n"
            "                    \"T\",\n"
            "                ),\n"
            "            ),\n"
            "        ],\n"
            "    },\n"
            ")");
  EXPECT_EQ(diag_string(Error(RegistryEvent::ReadError)), "Error(Event { inner: Registry(ReadError), keys: [] })");

  Value::Array items;
  items.push_back(Value::sint(-1));
  items.push_back(Value::none());
  const Error all = Error(StoreEvent::UnexpectedError)
                        .ctx(Key::Key, Value::from_bytes(bytes({1, 255})))
                        .ctx(Key::Value, Value::float64(3.0))
                        .ctx(Key::Due, Value::timestamp(5))
                        .ctx(Key::Elapsed, Value::duration(6))
                        .ctx(Key::Strict, Value::boolean(true))
                        .ctx(Key::RemoteIp, Value::ipv4({127, 0, 0, 1}))
                        .ctx(Key::LocalIp, Value::ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}))
                        .ctx(Key::Contents, Value::array(std::move(items)))
                        .ctx(Key::Reason, Value::event(Error(StoreEvent::NotFound)));
  EXPECT_EQ(diag_string(all),
            "Error(Event { inner: Store(UnexpectedError), keys: [(Key, Bytes([1, 255])), (Value, Float(3.0)), "
            "(Due, Timestamp(5)), (Elapsed, Duration(6)), (Strict, Bool(true)), (RemoteIp, Ipv4(127.0.0.1)), "
            "(LocalIp, Ipv6(::1)), (Contents, Array([Int(-1), None])), "
            "(Reason, Event(Error(Event { inner: Store(NotFound), keys: [] })))] })");
}

TEST(LocationTest, PathIsRelativeToTheSourceTree) {
  EXPECT_EQ(detail::strip_source_root("/work/main/src/v1/store/sqlite/scan.cc:42"), "v1/store/sqlite/scan.cc:42");
  EXPECT_EQ(detail::strip_source_root("other.cc:1"), "other.cc:1");
  const std::string_view here = TW_TRC_LOCATION;
  EXPECT_NE(here.find("error_test.cc:"), std::string_view::npos);
}

}  // namespace
}  // namespace v1::trc
