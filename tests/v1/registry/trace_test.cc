// Traces beyond their case table (tests/fixtures/registry/v1/trace.toml):
// how deeply List values may nest. A value nests as deeply as its JSON form
// may (the JSON text limit), so whatever decodes writes as a text that reads
// back, and anything deeper is corrupt, never a walk without bound.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/trace.h"

namespace v1::registry {
namespace {

const ObjectType kTrace(schema::Trace::kKind);

// A trace of one event at time 0 whose only pair holds `lists` List values,
// one inside the other, around a Null.
std::vector<std::uint8_t> nested_lists(std::size_t lists) {
  auto out = support::hex("00 03 0B 00 00 00 00 00 00 00 00 03 01");
  for (std::size_t i = 0; i < lists; ++i) {
    out.push_back(0x11);  // List
    out.push_back(0x03);  // of one value
  }
  out.push_back(0x15);  // Null
  return out;
}

// The same value in JSON, built without a text (so no parser limits it).
platform::json::Json nested_json(std::size_t lists) {
  platform::json::Json value = {{"@type", "Null"}};
  for (std::size_t i = 0; i < lists; ++i) value = {{"@type", "List"}, {"value", {{"0", value}}}};
  platform::json::Json pair = {{"key", "accountName"}, {"value", value}};
  platform::json::Json event = {{"event", "acme.auth-valid"}, {"timestamp", "1970-01-01T00:00:00Z"},
                                {"keyValues", {{"0", pair}}}};
  return {{"events", {{"0", event}}}};
}

// The deepest value: the trace, the event list, the event, the pair list
// and the pair take five levels, each List two (its object and its list)
// and the Null one, up to the JSON text limit of 128.
constexpr std::size_t kDeepest = (128 - 5 - 1) / 2;

TEST(TraceTest, TheDeepestListsDecodeAndReadBackFromTheirText) {
  const auto bytes = nested_lists(kDeepest);
  auto o = pickle::decode_object(kTrace, bytes);
  ASSERT_TRUE(o);
  auto text = o->serialize().dump();
  auto parsed = platform::json::parse(text);
  ASSERT_TRUE(parsed) << "the written text does not parse";
  auto back = json::deserialize_object(kTrace, *parsed);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->encode(), bytes);
  EXPECT_TRUE(json::deserialize_object(kTrace, nested_json(kDeepest)));
}

TEST(TraceTest, DeeperListsAreCorruptOrRefused) {
  for (std::size_t lists : {kDeepest + 1, std::size_t{200}, std::size_t{100000}}) {
    EXPECT_EQ(pickle::decode_object(kTrace, nested_lists(lists)).error(), DecodeError::Corrupt) << lists;
  }
  for (std::size_t lists : {kDeepest + 1, std::size_t{200}}) {
    auto o = json::deserialize_object(kTrace, nested_json(lists));
    ASSERT_FALSE(o) << lists;
    EXPECT_EQ(o.error().text(), "recursion limit exceeded");
  }
}

}  // namespace
}  // namespace v1::registry
