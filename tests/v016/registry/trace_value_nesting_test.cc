// Trace values reach themselves through lists and events, so how deeply they
// nest is bounded by the engine: values up to the bound read and round trip,
// deeper ones fail to read from JSON and are corrupt when stored. The
// byte-level cases sit beside this in types/trace_value.toml.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v016/registry/schema/trace_value.h"
#include "v016/registry/type_test_util.h"

namespace v016::registry {
namespace {

using platform::json::Json;
using schema::TraceValue;

const testing::SchemaType<TraceValue> kTraceValue("TraceValue");

// `levels` trace values, each a list holding the next, the innermost Null.
Json nested_lists(unsigned levels) {
  Json value = Json::array({"Null"});
  for (unsigned i = 1; i < levels; ++i) value = Json::array({"List", Json::object({{"0", std::move(value)}})});
  return value;
}

// The stored form (without revision byte) of the same value.
std::vector<std::uint8_t> nested_list_bytes(unsigned levels) {
  std::vector<std::uint8_t> out;
  for (unsigned i = 1; i < levels; ++i) out.insert(out.end(), {0x08, 0x01});
  out.push_back(0x0A);
  return out;
}

std::optional<ReadError> read_trace_value_nesting(const Json& json, TraceValue& out) {
  return engine::read_json(kTraceValue.type(), json, &out, engine::ReadContext{0});
}

bool decode(const std::vector<std::uint8_t>& bytes, TraceValue& out) {
  pickle::Reader r(std::span<const std::uint8_t>(bytes), 0);
  return engine::decode(kTraceValue.type(), &out, r);
}

TEST(TraceValueNestingTest, ValuesUpToTheBoundRoundTrip) {
  TraceValue value;
  ASSERT_FALSE(read_trace_value_nesting(nested_lists(engine::kMaxNesting), value));
  EXPECT_EQ(kTraceValue.body(value), nested_list_bytes(engine::kMaxNesting));
  TraceValue back;
  ASSERT_TRUE(decode(nested_list_bytes(engine::kMaxNesting), back));
  EXPECT_EQ(back, value);
}

TEST(TraceValueNestingTest, DeeperValuesFailCleanly) {
  for (unsigned levels : {engine::kMaxNesting + 1, 5000u}) {
    TraceValue value;
    auto err = read_trace_value_nesting(nested_lists(levels), value);
    ASSERT_TRUE(err) << levels;
    EXPECT_EQ(err->text(), "recursion limit exceeded");
    TraceValue back;
    EXPECT_FALSE(decode(nested_list_bytes(levels), back)) << levels;
  }
}

TEST(TraceValueNestingTest, EventsCountAsLevelsToo) {
  // Each level is an event whose one pair holds the next level.
  std::vector<std::uint8_t> bytes;
  for (unsigned i = 0; i < 2 * engine::kMaxNesting; ++i) bytes.insert(bytes.end(), {0x09, 0xAC, 0x01, 0x01, 0x28});
  bytes.push_back(0x0A);
  TraceValue back;
  EXPECT_FALSE(decode(bytes, back));
}

TEST(TraceValueNestingTest, DeepJsonTextStopsAtTheParser) {
  std::string text;
  for (unsigned i = 0; i < 200; ++i) text += "[\"List\",{\"0\":";
  text += "[\"Null\"]";
  for (unsigned i = 0; i < 200; ++i) text += "}]";
  auto parsed = platform::json::parse(text);
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().message.find("recursion limit exceeded"), std::string::npos);
}

}  // namespace
}  // namespace v016::registry
