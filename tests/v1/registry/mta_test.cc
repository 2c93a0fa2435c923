// The mail transfer agent's kinds beyond their case tables
// (tests/fixtures/registry/v1/mta_*.toml): the index entries of the named
// strategies and schedules, and stored sets and lists that repeat a member
// or hold empty texts, which their JSON forms cannot give.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/mta_connection.h"
#include "v1/registry/schema/mta_delivery.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using support::hex;

Property property_mta(std::string_view name) { return Property::parse(name).value(); }
ObjectType kind(std::string_view name) { return ObjectType::parse(name).value(); }

TEST(MtaTest, ScheduleIsUniqueByNameAndRefersToItsQueue) {
  schema::MtaDeliverySchedule s;
  s.name = "remote";
  s.queueId = 7;
  const auto object = Object::from(s);
  IndexKeySet keys;
  object.index_keys(keys);
  IndexKeySet expected;
  expected.insert(IndexEntry::primary_key(property_mta("name"), IndexValue::text("remote")));
  expected.insert(IndexEntry::foreign_key(kind("MtaVirtualQueue"), 7));
  EXPECT_EQ(keys, expected);
}

TEST(MtaTest, ConnectionStrategyIsUniqueByName) {
  schema::MtaConnectionStrategy s;
  s.name = "out";
  s.description = "text words are not indexed";
  const auto object = Object::from(s);
  IndexKeySet keys;
  object.index_keys(keys);
  IndexKeySet expected;
  expected.insert(IndexEntry::primary_key(property_mta("name"), IndexValue::text("out")));
  EXPECT_EQ(keys, expected);
}

// Stored values whose sets repeat a member or hold empty texts: the decoder
// keeps them as stored, encoding gives the same bytes back, the JSON form
// names a member once and the validator sees every element.
TEST(MtaTest, StoredRepeatsAndEmptyTextsAreKept) {
  struct Case {
    const char* kind;
    const char* stored;
    const char* member;  // the JSON member of the set
    Json written;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      // A hook whose stages are data, data.
      {"MtaHook", "00 6E 00 13 05 01 22 00 05 01 01 09 74 72 75 65 08 00 00 32 05 0B 0B 03 75 84 A9 03 01 01",
       "stages", Json::parse(R"({"data": true})"), {}},
      // A queue quota counted per sender, sender.
      {"MtaQueueQuota", "00 32 00 0D 09 01 05 01 01 12 00 05 01 01 01", "key",
       Json::parse(R"({"sender": true})"), {}},
      // An MTA-STS policy with two empty host names.
      {"MtaSts", "00 2E 00 07 01 10 80 90 81 04 03 05 01 01", "mxHosts", Json::parse(R"({"": true})"),
       {"Property 'mxHosts' is required", "Property 'mxHosts' is required"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto stored = hex(c.stored);
    auto object = pickle::decode_object(kind(c.kind), stored);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->encode(), stored);
    EXPECT_EQ(object->serialize()[c.member], c.written);
    ValidationErrors errors;
    object->validate(errors);
    std::vector<std::string> texts;
    for (const auto& e : errors) texts.push_back(e.to_string());
    EXPECT_EQ(texts, c.findings);
  }
}

}  // namespace
}  // namespace v1::registry
