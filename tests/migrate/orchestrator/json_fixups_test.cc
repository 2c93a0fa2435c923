#include <gtest/gtest.h>

#include "migrate/orchestrator/json_fixups.h"
#include "platform/json/json.h"

namespace migrate::orchestrator {
namespace {

using platform::json::Json;

Json parsed(std::string_view text) {
  auto v = platform::json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : Json();
}

TEST(FillRetryFirstFailed, Cases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"id":1,"status":{"@type":"Retry","createdAt":"2024-01-01T00:00:00Z","due":5}})",
       R"({"id":1,"status":{"@type":"Retry","createdAt":"2024-01-01T00:00:00Z","due":5,)"
       R"("firstFailedAt":"2024-01-01T00:00:00Z"}})"},
      {R"({"status":{"@type":"Retry","due":5}})", R"({"status":{"@type":"Retry","due":5}})"},
      {R"({"status":{"@type":"Failed","createdAt":1}})", R"({"status":{"@type":"Failed","createdAt":1}})"},
      {R"({"status":{"@type":"Retry","createdAt":1,"firstFailedAt":0}})",
       R"({"status":{"@type":"Retry","createdAt":1,"firstFailedAt":0}})"},
      {R"({"status":"Retry"})", R"({"status":"Retry"})"},
      {R"([1])", R"([1])"},
  };
  for (const auto& [in, out] : cases) {
    Json value = parsed(in);
    tasks::fill_retry_first_failed(value);
    EXPECT_EQ(value, parsed(out)) << in;
  }
}

TEST(RenameReportDateRange, Cases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"report":{"dateRangeBegin":10,"dateRangeEnd":20}})", R"({"report":{"dateRangeEnd":20,"dateRangeStart":10}})"},
      {R"({"report":{"dateRangeBegin":10,"dateRangeStart":7}})", R"({"report":{"dateRangeStart":7}})"},
      {R"({"report":{"dateRangeStart":7}})", R"({"report":{"dateRangeStart":7}})"},
      {R"({"report":[1]})", R"({"report":[1]})"},
      {R"({"dateRangeBegin":1})", R"({"dateRangeBegin":1})"},
      {R"("text")", R"("text")"},
  };
  for (const auto& [in, out] : cases) {
    Json value = parsed(in);
    global::rename_report_date_range(value);
    EXPECT_EQ(value, parsed(out)) << in;
  }
}

}  // namespace
}  // namespace migrate::orchestrator
