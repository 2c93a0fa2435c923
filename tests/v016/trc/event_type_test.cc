#include "v016/trc/event_type.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "generic/trc/diag.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"

namespace v016::trc {
namespace {

TEST(EventTypeTest, EveryEventParsesBackAndHasNameDescriptionAndLevel) {
  const auto all = EventType::all();
  ASSERT_EQ(all.size(), 636u);
  std::set<uint16_t> ids;
  for (EventType e : all) {
    SCOPED_TRACE(e.name());
    EXPECT_LT(e.code(), kEventIdSlots);
    EXPECT_TRUE(ids.insert(e.code()).second);
    EXPECT_EQ(EventType::try_parse(e.name()), e);
    EXPECT_EQ(EventType::from_code(e.code()), e);
    EXPECT_FALSE(e.description().empty());
    EXPECT_LE(e.description().size(), 47u);
    EXPECT_NE(e.level(), Level::Disable);
  }
}

TEST(EventTypeTest, CategoriesInNumberOrderWithTheirEventCounts) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"acme", 20}, {"ai", 2}, {"arc", 6}, {"auth", 9}, {"calendar", 8}, {"cluster", 12}, {"dane", 11},
      {"delivery", 38}, {"dkim", 50}, {"dmarc", 5}, {"dns", 8}, {"eval", 4}, {"http", 7}, {"imap", 38},
      {"incoming-report", 15}, {"iprev", 5}, {"jmap", 22}, {"limit", 10}, {"mail-auth", 10},
      {"manage-sieve", 19}, {"message-ingest", 7}, {"milter", 17}, {"mta-hook", 5}, {"mta-sts", 6},
      {"network", 13}, {"outgoing-report", 16}, {"pop3", 18}, {"push-subscription", 3}, {"queue", 13},
      {"registry", 10}, {"resource", 6}, {"security", 9}, {"server", 6}, {"sieve", 12}, {"smtp", 85},
      {"spam", 13}, {"spf", 7}, {"store", 41}, {"task-manager", 11}, {"telemetry", 11}, {"tls", 7},
      {"tls-rpt", 3}, {"web-dav", 18}};
  std::vector<std::pair<std::string, int>> seen;
  for (EventType e : EventType::all()) {
    const std::string prefix(e.name().substr(0, e.name().find('.')));
    if (seen.empty() || seen.back().first != prefix) seen.emplace_back(prefix, 0);
    EXPECT_EQ(e.category(), seen.size() - 1) << e.name();
    ++seen.back().second;
  }
  EXPECT_EQ(seen, expected);
}

TEST(EventTypeTest, LookupsLevelsAndDescriptions) {
  EXPECT_EQ(EventType::from_code(511), EventType(StoreEvent::DataCorruption));
  EXPECT_EQ(EventType(StoreEvent::DataCorruption).category(), 37);
  EXPECT_EQ(EventType(StoreEvent::DataCorruption).name(), "store.data-corruption");
  EXPECT_FALSE(EventType::from_code(637));
  EXPECT_FALSE(EventType::from_code(65535));
  EXPECT_EQ(EventType::from_code(8)->name(), "dns.record-created");
  EXPECT_EQ(EventType::from_code(8)->category(), 10);
  EXPECT_EQ(EventType::from_code(636)->name(), "dkim.custody-break");

  EXPECT_EQ(EventType::try_parse("store.data-corruption"), EventType(StoreEvent::DataCorruption));
  for (std::string_view bad : {"Store.data-corruption", "store.data-corruption ", "store", "cache.hit", ""}) {
    EXPECT_FALSE(EventType::try_parse(bad)) << bad;
  }
  EXPECT_EQ(EventType::try_parse("store.cache-hit")->description(), "Cache hit");
  EXPECT_EQ(EventType::try_parse("mail-auth.base64"), EventType(MailAuthEvent::Base64));
  EXPECT_EQ(EventType(SmtpEvent::Dkim2DsnDiscarded).name(), "smtp.dkim2-dsn-discarded");

  const std::pair<std::string_view, Level> levels[] = {
      {"store.data-corruption", Level::Error}, {"store.not-found", Level::Debug}, {"store.blob-read", Level::Trace},
      {"registry.build-warning", Level::Warn}, {"dns.build-error", Level::Error}, {"ai.llm-response", Level::Trace},
      {"ai.api-error", Level::Warn},           {"store.cache-entry-too-large", Level::Warn},
  };
  for (const auto& [name, level] : levels) EXPECT_EQ(EventType::try_parse(name)->level(), level) << name;

  const std::pair<std::string_view, std::string_view> descriptions[] = {
      {"registry.deserialization-error", "Registry deserialization error"},
      {"store.not-found", "Record not found in database"},
      {"smtp.ehlo", "SMTP EHLO command"},
      {"delivery.ehlo", "SMTP EHLO command"},
      {"task-manager.task-ignored", "Task ignored based on current server roles"},
      {"message-ingest.search-index", "Search index updated"},
  };
  for (const auto& [name, text] : descriptions) EXPECT_EQ(EventType::try_parse(name)->description(), text) << name;

  EXPECT_EQ(generic::trc::diag_string(EventType(StoreEvent::S3Error)), "Store(S3Error)");
  EXPECT_EQ(level_name(Level::Warn), "warn");
}

TEST(KeyTest, EveryKeyParsesBack) {
  ASSERT_EQ(kKeyCount, 66);
  for (uint16_t i = 0; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    EXPECT_EQ(try_parse_key(key_name(k)), k) << key_name(k);
  }
  EXPECT_EQ(key_name(Key::CausedBy), "causedBy");
  EXPECT_EQ(key_name(static_cast<Key>(24)), "key");
  EXPECT_EQ(key_name(static_cast<Key>(39)), "reason");
  EXPECT_EQ(key_name(static_cast<Key>(63)), "value");
  EXPECT_EQ(try_parse_key("queueName"), static_cast<Key>(65));
  for (std::string_view bad : {"QueueName", "queue_name", "", "objectType"}) EXPECT_FALSE(try_parse_key(bad)) << bad;
}

TEST(MetricTest, EveryMetricParsesBackAndCountersNameTheirEvent) {
  ASSERT_EQ(MetricType::all().size(), 369u);
  for (MetricType m : MetricType::all()) {
    SCOPED_TRACE(m.name());
    EXPECT_EQ(MetricType::try_parse(m.name()), m);
    const auto code = m.event_type();
    EXPECT_EQ(code.has_value(), m.index() >= 27);
    if (code) {
      EXPECT_EQ(EventType::from_code(*code)->name(), m.name());
    }
  }
  const std::tuple<uint16_t, std::string_view, std::optional<uint16_t>> cases[] = {
      {0, "message-ingest.time", std::nullopt}, {1, "message-ingest.index-time", std::nullopt},
      {27, "acme.auth-error", 1},                {88, "dkim.pass", 121},
      {313, "store.data-corruption", 511},       {368, "dkim.custody-break", 636},
  };
  for (const auto& [index, name, event] : cases) {
    EXPECT_EQ(MetricType(index).name(), name);
    EXPECT_EQ(MetricType(index).event_type(), event);
  }
  EXPECT_EQ(MetricType::try_parse("dkim.pass"), MetricType(88));
  EXPECT_EQ(MetricType::try_parse("store.data-read-time"), MetricType(7));
  EXPECT_FALSE(MetricType::try_parse("store.data-read"));
}

}  // namespace
}  // namespace v016::trc
