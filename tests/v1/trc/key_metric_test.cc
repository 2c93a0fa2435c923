#include <gtest/gtest.h>

#include <set>

#include "generic/trc/diag.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"
#include "v1/trc/metric.h"

namespace v1::trc {
namespace {

TEST(KeyTest, EveryKeyParsesBack) {
  for (uint16_t i = 0; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    SCOPED_TRACE(key_name(k));
    EXPECT_FALSE(key_name(k).empty());
    EXPECT_EQ(try_parse_key(key_name(k)), k);
  }
  EXPECT_EQ(kKeyCount, 97);
}

TEST(KeyTest, NamesAndParsing) {
  const std::pair<uint16_t, std::string_view> names[] = {
      {0, "accountName"}, {3, "causedBy"},   {24, "key"},       {39, "reason"},   {63, "value"},
      {65, "queueName"},  {66, "name"},      {67, "objectType"}, {68, "property"}, {96, "fingerprint"},
  };
  for (const auto& [n, name] : names) EXPECT_EQ(key_name(static_cast<Key>(n)), name);
  EXPECT_EQ(try_parse_key("objectType"), Key::ObjectType);
  EXPECT_EQ(try_parse_key("ip"), static_cast<Key>(81));
  EXPECT_EQ(try_parse_key("dmarcQuarantine"), static_cast<Key>(14));
  for (std::string_view bad : {"ObjectType", "object_type", "", "x", "causedby"}) {
    EXPECT_FALSE(try_parse_key(bad)) << bad;
  }
  DiagWriter w;
  diag(w, Key::CausedBy);
  EXPECT_EQ(w.str(), "CausedBy");
}

TEST(MetricTest, EveryMetricParsesBackAndCountersNameTheirEvent) {
  ASSERT_EQ(MetricType::all().size(), 399u);
  std::set<uint16_t> seen;
  int measured = 0;
  for (MetricType m : MetricType::all()) {
    SCOPED_TRACE(m.name());
    EXPECT_TRUE(seen.insert(m.index()).second);
    EXPECT_EQ(MetricType::try_parse(m.name()), m);
    if (const auto code = m.event_type()) {
      const auto e = EventType::from_code(*code);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->name(), m.name());
    } else {
      ++measured;
    }
  }
  EXPECT_EQ(measured, 27 + 17);
  EXPECT_FALSE(MetricType::from_index(399));
}

TEST(MetricTest, NamesAndCountedEvents) {
  struct Case {
    uint16_t index;
    std::string_view name;
    std::optional<uint16_t> event;
  };
  const Case cases[] = {
      {0, "message-ingest.time", std::nullopt},
      {1, "search-index.index-time", std::nullopt},
      {26, "domain.count", std::nullopt},
      {27, "acme.auth-error", 1},
      {83, "dkim.pass", 112},
      {297, "store.data-corruption", 494},
      {333, "ai.request-time", std::nullopt},
      {364, "task-manager.due", std::nullopt},
      {397, "encryption.key-lookup-time", std::nullopt},
      {398, "store.decrypt-error", 668},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const MetricType m(c.index);
    EXPECT_EQ(m.name(), c.name);
    EXPECT_EQ(m.event_type(), c.event);
  }
  EXPECT_EQ(MetricType::try_parse("store.data-read-time"), MetricType(7));
  EXPECT_FALSE(MetricType::try_parse("store.data-read"));
  EXPECT_FALSE(MetricType::try_parse("message-ingest.index-time"));
}

}  // namespace
}  // namespace v1::trc
