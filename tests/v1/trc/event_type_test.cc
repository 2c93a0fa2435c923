#include "v1/trc/event_type.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "generic/trc/diag.h"

namespace v1::trc {
namespace {

using generic::trc::DiagLayout;

TEST(EventTypeTest, EveryEventParsesBackAndHasNameDescriptionAndLevel) {
  const auto all = EventType::all();
  ASSERT_EQ(all.size(), 669u);
  std::set<uint16_t> ids;
  std::set<std::string_view> names;
  for (EventType e : all) {
    SCOPED_TRACE(e.name());
    EXPECT_LT(e.code(), kEventIdSlots);
    EXPECT_TRUE(ids.insert(e.code()).second);
    EXPECT_TRUE(names.insert(e.name()).second);
    EXPECT_EQ(EventType::try_parse(e.name()), e);
    EXPECT_EQ(EventType::from_code(e.code()), e);
    EXPECT_FALSE(e.description().empty());
    EXPECT_LE(e.description().size(), 47u);
    EXPECT_NE(e.description().back(), '.');
    EXPECT_NE(e.level(), Level::Disable);
    EXPECT_GE(e.name().size(), 7u);
    EXPECT_LE(e.name().size(), 50u);
  }
  // Exactly one id below the bound is unused, and it gives none.
  int unused = 0;
  for (uint32_t code = 0; code < kEventIdSlots; ++code) {
    if (!EventType::from_code(static_cast<uint16_t>(code))) ++unused;
  }
  EXPECT_EQ(unused, 1);
}

TEST(EventTypeTest, CategoriesInNumberOrderWithTheirEventCounts) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"acme", 20}, {"ai", 6}, {"arc", 3}, {"auth", 9}, {"cache", 12}, {"calendar", 8}, {"cluster", 12},
      {"dane", 11}, {"delivery", 38}, {"dkim", 17}, {"dkim2", 13}, {"dmarc", 5}, {"dns", 7},
      {"encryption", 11}, {"eval", 4}, {"http", 8}, {"imap", 40}, {"incoming-report", 15}, {"iprev", 5},
      {"jmap", 29}, {"limit", 11}, {"mail-auth", 10}, {"manage-sieve", 19}, {"message-ingest", 6},
      {"milter", 17}, {"mta-hook", 5}, {"mta-sts", 6}, {"network", 13}, {"outgoing-report", 16},
      {"pop3", 18}, {"push-subscription", 3}, {"queue", 13}, {"registry", 10}, {"resource", 6},
      {"scim", 12}, {"search-index", 8}, {"security", 9}, {"server", 6}, {"sieve", 12}, {"smtp", 85},
      {"spam", 13}, {"spf", 7}, {"store", 38}, {"task-manager", 13}, {"telemetry", 12}, {"tls", 7},
      {"tls-rpt", 3}, {"web-dav", 18}};
  std::vector<std::pair<std::string, int>> seen;
  for (EventType e : EventType::all()) {
    const std::string prefix(e.name().substr(0, e.name().find('.')));
    if (seen.empty() || seen.back().first != prefix) {
      ASSERT_EQ(e.category(), seen.size()) << prefix;
      seen.emplace_back(prefix, 0);
    }
    EXPECT_EQ(e.category(), seen.size() - 1) << e.name();
    ++seen.back().second;
  }
  EXPECT_EQ(seen, expected);
}

TEST(EventTypeTest, CodeLookups) {
  struct Case {
    uint16_t code;
    std::optional<std::pair<uint16_t, std::string_view>> event;
  };
  const Case cases[] = {
      {494, {{42, "store.data-corruption"}}},
      {8, {{12, "dns.record-created"}}},
      {27, {{35, "search-index.metadata-not-found"}}},
      {0, {{0, "acme.auth-completed"}}},
      {669, {{42, "store.blob-store-recoded"}}},
      {670, std::nullopt},
      {65535, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto e = EventType::from_code(c.code);
    ASSERT_EQ(e.has_value(), c.event.has_value());
    if (e) {
      EXPECT_EQ(e->category(), c.event->first);
      EXPECT_EQ(e->name(), c.event->second);
    }
  }
}

TEST(EventTypeTest, NameParsing) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<uint16_t, uint16_t>> event;
  };
  const Case cases[] = {
      {"store.data-corruption", {{42, 494}}},
      {"Store.data-corruption", std::nullopt},
      {"store.data-corruption ", std::nullopt},
      {"store", std::nullopt},
      {"", std::nullopt},
      {"imap.id", {{16, 156}}},
      {"outgoing-report.reporting-address-validation-error", {{28, 324}}},
      {"store.cache-hit", std::nullopt},
      {"cache.hit", {{4, 46}}},
      {"task-manager.task-stalled", {{43, 651}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto e = EventType::try_parse(c.text);
    ASSERT_EQ(e.has_value(), c.event.has_value());
    if (e) {
      EXPECT_EQ(e->category(), c.event->first);
      EXPECT_EQ(e->code(), c.event->second);
    }
  }
}

TEST(EventTypeTest, CategoryEnumerationsCarryTheGlobalIds) {
  EXPECT_EQ(EventType(StoreEvent::DataCorruption), EventType::from_code(494));
  EXPECT_EQ(EventType(StoreEvent::S3Error).name(), "store.s3-error");
  EXPECT_EQ(EventType(RegistryEvent::LocalWriteError).code(), 49);
  EXPECT_EQ(EventType(RegistryEvent::LocalWriteError).category(), 32);
  EXPECT_EQ(EventType(SmtpEvent::Dkim2DsnRejected).name(), "smtp.dkim2-dsn-rejected");
  EXPECT_EQ(EventType(HttpEvent::XForwardedInvalid).name(), "http.x-forwarded-invalid");
  EXPECT_EQ(EventType(Pop3Event::Utf8).name(), "pop3.utf8");
}

TEST(EventTypeTest, DefaultLevels) {
  const std::pair<std::string_view, Level> cases[] = {
      {"store.data-corruption", Level::Error},   {"store.not-found", Level::Debug},
      {"store.blob-read", Level::Trace},         {"registry.build-warning", Level::Warn},
      {"registry.not-supported", Level::Debug},  {"acme.error", Level::Error},
      {"acme.renew-backoff", Level::Debug},      {"network.read-error", Level::Trace},
      {"smtp.syntax-error", Level::Debug},       {"smtp.raw-input", Level::Trace},
      {"delivery.attempt-start", Level::Debug},  {"ai.llm-response", Level::Trace},
      {"store.blob-store-purged", Level::Info},  {"milter.timeout", Level::Warn},
  };
  for (const auto& [name, level] : cases) {
    EXPECT_EQ(EventType::try_parse(name)->level(), level) << name;
  }
  for (EventType e : EventType::all()) {
    if (e.name().starts_with("web-dav.")) {
      EXPECT_EQ(e.level(), Level::Debug) << e.name();
    }
  }
}

TEST(EventTypeTest, Descriptions) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"store.data-corruption", "Data corruption detected"},
      {"store.mysql-error", "MySQL error"},
      {"store.assert-value-failed", "Another process modified the record"},
      {"registry.not-supported", "Operation not supported by local registry"},
      {"registry.validation-error", "Object validation error"},
      {"registry.deserialization-error", "Registry deserialization error"},
      {"smtp.ehlo", "SMTP EHLO command"},
      {"delivery.ehlo", "SMTP EHLO command"},
      {"milter.action-accept", "Milter action: Accept"},
      {"calendar.alarm-recipient-override", "Calendar alarm recipient overriden"},
      {"server.startup", "Starting Tarnwick Server"},
      {"web-dav.error", "WebDAV error"},
  };
  for (const auto& [name, description] : cases) {
    EXPECT_EQ(EventType::try_parse(name)->description(), description) << name;
  }
}

TEST(EventTypeTest, DiagnosticForms) {
  const EventType e = StoreEvent::S3Error;
  EXPECT_EQ(diag_string(e), "Store(S3Error)");
  EXPECT_EQ(diag_string(e, DiagLayout::MultiLine), "Store(\n    S3Error,\n)");
  EXPECT_EQ(diag_string(EventType(TaskManagerEvent::TaskStalled)), "TaskManager(TaskStalled)");
  EXPECT_EQ(diag_string(EventType(Dkim2Event::DsnNotAligned)), "Dkim2(DsnNotAligned)");
  DiagWriter w;
  diag(w, StoreEvent::DataCorruption);
  EXPECT_EQ(w.str(), "DataCorruption");
}

TEST(LevelTest, ParseAndNames) {
  const std::pair<std::string_view, Level> ok[] = {
      {"WARN", Level::Warn},   {"Warn", Level::Warn},   {"Disable", Level::Disable}, {"trace", Level::Trace},
      {"debug", Level::Debug}, {"INFO", Level::Info},   {"eRRoR", Level::Error},
  };
  for (const auto& [text, level] : ok) EXPECT_EQ(parse_level(text), level) << text;
  for (std::string_view bad : {"warning", "", " info", "disabled"}) {
    const auto r = parse_level(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error(), bad);
  }
  EXPECT_EQ(level_name(Level::Disable), "disable");
  EXPECT_EQ(level_name(Level::Trace), "trace");
}

}  // namespace
}  // namespace v1::trc
