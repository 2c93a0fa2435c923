#include <gtest/gtest.h>

#include "migrate/orchestrator/report_row.h"

namespace migrate {
namespace {

ReportItem item(ReportObject object, model::ReportCategory category = model::ReportCategory::Skipped) {
  ReportItem i;
  i.message = "it happened";
  i.object = std::move(object);
  i.category = category;
  i.severity = model::Severity::Warning;
  return i;
}

TEST(ReportRowFromItem, ObjectsAndCategories) {
  auto none = report_row_from_item(item(ReportObject::none(), model::ReportCategory::Mismatch), 4, 9u);
  EXPECT_EQ(none, (state::ReportRow{std::nullopt, 4, model::Severity::Warning, "mismatch", 9u, std::nullopt,
                                    std::nullopt, "it happened", std::nullopt}));

  auto doc = report_row_from_item(item(ReportObject::document(model::Collection::CalendarEvent, 7)), 1, 2u);
  EXPECT_EQ(doc.object, "calendarEvent");
  EXPECT_EQ(doc.object_id, 7);
  EXPECT_EQ(doc.category, "skipped");

  auto named = report_row_from_item(item(ReportObject::named("Task", std::nullopt), model::ReportCategory::Dropped),
                                    1, std::nullopt);
  EXPECT_EQ(named.object, "Task");
  EXPECT_EQ(named.object_id, std::nullopt);
  EXPECT_EQ(named.account_id, std::nullopt);
  EXPECT_EQ(named.category, "dropped");

  auto big = report_row_from_item(item(ReportObject::named("Domain", UINT64_MAX)), 1, std::nullopt);
  EXPECT_EQ(big.object_id, -1);
}

TEST(ReportRowFromItem, BlobMessageStartsWithTheHash) {
  model::BlobHash hash{};
  for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<uint8_t>(i * 8 + 1);
  auto row = report_row_from_item(item(ReportObject::blob(hash)), 1, 3u);
  EXPECT_EQ(row.object, "blob");
  EXPECT_EQ(row.object_id, std::nullopt);
  EXPECT_EQ(row.message, "0109111921293139414951596169717981899199a1a9b1b9c1c9d1d9e1e9f1f9: it happened");
}

TEST(ReportRowFromItem, ExplanationIsCarried) {
  auto i = item(ReportObject::document(model::Collection::Email, 1), model::ReportCategory::Mismatch);
  i.explanation = model::Explanation::with_text(model::Explanation::Kind::Keyword, "$seen");
  EXPECT_EQ(report_row_from_item(i, 1, 1u).explains, i.explanation);
}

}  // namespace
}  // namespace migrate
