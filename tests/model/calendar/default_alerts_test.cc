// Default alert offsets: the strict duration grammar and the walk that
// leaves out (and reports) the alerts whose offset does not parse.
#include "model/calendar/default_alerts.h"

#include <gtest/gtest.h>

namespace model::calendar {
namespace {

using generic::calendar::ICalendarDuration;

ICalendarDuration duration_of(bool neg, uint32_t w, uint32_t d, uint32_t h, uint32_t m, uint32_t s) {
  return ICalendarDuration{neg, w, d, h, m, s};
}

TEST(DefaultAlerts, OffsetGrammar) {
  const std::pair<const char*, std::optional<ICalendarDuration>> cases[] = {
      {"-PT15M", duration_of(true, 0, 0, 0, 15, 0)},
      {"+PT15M", duration_of(false, 0, 0, 0, 15, 0)},
      {"P1D", duration_of(false, 0, 1, 0, 0, 0)},
      {"P1DT", duration_of(false, 0, 1, 0, 0, 0)},
      {"PT1H30M", duration_of(false, 0, 0, 1, 30, 0)},
      {"P2W", duration_of(false, 2, 0, 0, 0, 0)},
      {"P", duration_of(false, 0, 0, 0, 0, 0)},
      {"PT", duration_of(false, 0, 0, 0, 0, 0)},
      {"P1W2DT3H4M5S", duration_of(false, 1, 2, 3, 4, 5)},
      {"PT4294967295S", duration_of(false, 0, 0, 0, 0, 4294967295)},
      {"P1H", std::nullopt},             // hours outside the time part
      {"P1M", std::nullopt},
      {"PT1D", std::nullopt},            // a date designator after T
      {"P1T", std::nullopt},             // T after a number
      {"P1", std::nullopt},              // a number without designator
      {"15M", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"PT99999999999S", std::nullopt},  // beyond 32 bits
      {"PT4294967296S", std::nullopt},
      {"PTT1H", std::nullopt},
      {"PTH", std::nullopt},             // a designator without a number
      {"pt1h", std::nullopt},
      {"PT1H ", std::nullopt},
      {"--PT1H", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_alert_offset(text), expected) << text;
}

TEST(DefaultAlerts, WalkLeavesOutWhatDoesNotParse) {
  const std::vector<std::string> offsets = {"P1H", "-PT15M", "bogus", "", "P1D"};
  DefaultAlertCursor cursor{offsets, model::ReportObject::document(model::Collection::Calendar, 4)};
  std::vector<model::ReportItem> reports;

  auto first = next_default_alert(cursor, reports);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->index, 1u);
  EXPECT_EQ(first->offset, duration_of(true, 0, 0, 0, 15, 0));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "default alert offset P1H does not parse");
  EXPECT_EQ(reports[0].category, model::ReportCategory::Dropped);
  EXPECT_EQ(reports[0].severity, model::Severity::Warning);
  EXPECT_EQ(reports[0].object, cursor.object);

  auto second = next_default_alert(cursor, reports);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->index, 4u);
  EXPECT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2].message, "default alert offset  does not parse");
  EXPECT_FALSE(next_default_alert(cursor, reports));
  EXPECT_EQ(reports.size(), 3u);
}

}  // namespace
}  // namespace model::calendar
