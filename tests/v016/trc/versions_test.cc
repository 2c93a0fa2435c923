// The two versions' vocabularies side by side: what they share and where they
// differ.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"
#include "v1/trc/metric.h"

namespace {

TEST(VersionsTest, KeysAreSharedUpToTheLastKeyOfTheOlderVersion) {
  for (uint16_t i = 0; i < v016::trc::kKeyCount; ++i) {
    EXPECT_EQ(v016::trc::key_name(static_cast<v016::trc::Key>(i)), v1::trc::key_name(static_cast<v1::trc::Key>(i)));
  }
}

TEST(VersionsTest, OnlyTheFirstIdsAreShared) {
  for (uint16_t code = 0; code <= 26; ++code) {
    const auto a = v016::trc::EventType::from_code(code);
    const auto b = v1::trc::EventType::from_code(code);
    ASSERT_TRUE(a && b) << code;
    EXPECT_EQ(a->name(), b->name());
  }
  EXPECT_EQ(v016::trc::EventType::try_parse("auth.error")->code(), 34);
  EXPECT_EQ(v1::trc::EventType::try_parse("auth.error")->code(), 29);
}

TEST(VersionsTest, MetricsZeroAndTwoToThirtyEightShareIndexAndName) {
  for (uint16_t i = 0; i <= 38; ++i) {
    if (i == 1) continue;
    EXPECT_EQ(v016::trc::MetricType(i).name(), v1::trc::MetricType(i).name()) << i;
  }
  EXPECT_NE(v016::trc::MetricType(1).name(), v1::trc::MetricType(1).name());
}

TEST(VersionsTest, DefaultLevelsAgreeExceptTheListedEvents) {
  const std::set<std::string_view> lowered = {
      "delivery.attempt-start", "delivery.attempt-end", "delivery.completed", "delivery.domain-delivery-start",
      "delivery.connect", "delivery.start-tls", "delivery.start-tls-unavailable", "delivery.dsn-success",
      "dane.tlsa-record-not-dnssec-signed", "mta-sts.authorized", "mta-sts.policy-fetch",
      "mta-sts.policy-not-found", "tls-rpt.record-fetch", "tls-rpt.record-not-found"};
  int shared = 0;
  for (v016::trc::EventType old : v016::trc::EventType::all()) {
    const auto now = v1::trc::EventType::try_parse(old.name());
    if (!now) continue;
    ++shared;
    const auto old_level = static_cast<int>(old.level());
    const auto new_level = static_cast<int>(now->level());
    if (lowered.contains(old.name())) {
      EXPECT_EQ(old_level, static_cast<int>(v016::trc::Level::Info)) << old.name();
      EXPECT_EQ(new_level, static_cast<int>(generic::trc::Level::Debug)) << old.name();
    } else {
      EXPECT_EQ(old_level, new_level) << old.name();
    }
  }
  EXPECT_GT(shared, 500);
}

TEST(VersionsTest, NamesOnlyTheOlderVersionKnows) {
  int missing = 0;
  std::set<std::string> missing_categories;
  for (v016::trc::EventType old : v016::trc::EventType::all()) {
    if (v1::trc::EventType::try_parse(old.name())) continue;
    ++missing;
    missing_categories.insert(std::string(old.name().substr(0, old.name().find('.'))));
  }
  // Six arc., 37 dkim., five store.cache-, dns.build-error,
  // message-ingest.search-index, smtp.dkim2-dsn-discarded and
  // smtp.missing-auth-directory.
  EXPECT_EQ(missing, 6 + 37 + 5 + 4);
  EXPECT_EQ(missing_categories, (std::set<std::string>{"arc", "dkim", "dns", "message-ingest", "smtp", "store"}));
}

}  // namespace
