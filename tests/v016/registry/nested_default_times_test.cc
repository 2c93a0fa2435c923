// Date-times that default to the time of reading take it inside structures
// and union bodies the JSON leaves out, not only in the fields of the
// structure read (the nested report of a TLS report, the status of a task).
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v016/registry/engine.h"
#include "v016/registry/schema/task.h"
#include "v016/registry/schema/task_variants.h"
#include "v016/registry/schema/tls_report.h"

namespace v016::registry {
namespace {

template <class T>
T read_at(std::string_view type, std::string_view json, types::UtcDateTime now) {
  T out{};
  auto err = engine::read_json(*desc::find_type(type), *platform::json::parse(json), &out, engine::ReadContext{now});
  EXPECT_FALSE(err) << (err ? err->text() : "");
  return out;
}

TEST(NestedDefaultTimesTest, LeftOutStructuresTakeTheTimeOfReading) {
  const auto report = read_at<schema::TlsExternalReport>("TlsExternalReport", "{}", 1714979289);
  EXPECT_EQ(report.report.dateRangeStart, 1714979289);
  EXPECT_EQ(report.report.dateRangeEnd, 1714979289);
  EXPECT_EQ(report.receivedAt, 1714979289);
  // Given fields keep their values.
  const auto given =
      read_at<schema::TlsExternalReport>("TlsExternalReport", R"({"report": {"dateRangeEnd": "1970-01-01T00:00:05Z"}})", 7);
  EXPECT_EQ(given.report.dateRangeStart, 7);
  EXPECT_EQ(given.report.dateRangeEnd, 5);
}

TEST(NestedDefaultTimesTest, LeftOutUnionBodiesTakeTheTimeOfReading) {
  const auto task = read_at<schema::TaskTlsReport>("TaskTlsReport", R"({"reportId": "b"})", 1714979289);
  ASSERT_EQ(task.status.variant, schema::TaskStatus::kPending);
  EXPECT_EQ(task.status.pending.createdAt, 1714979289);
  EXPECT_EQ(task.status.pending.due, 1714979289);
  const auto array = read_at<schema::TaskTlsReport>("TaskTlsReport", R"(["b"])", 9);
  EXPECT_EQ(array.status.pending.due, 9);
}

// A union's body read from the array form takes the time of reading in its
// nested union (a task's status) as the object form does.
TEST(NestedDefaultTimesTest, UnionBodiesFromTheArrayFormTakeTheTimeOfReading) {
  for (const char* json : {R"(["StoreMaintenance"])", R"(["StoreMaintenance", "purgeBlob"])",
                           R"({"@type": "StoreMaintenance"})"}) {
    const auto task = read_at<schema::Task>("Task", json, 1714979289);
    ASSERT_EQ(task.variant, schema::Task::kStoreMaintenance) << json;
    EXPECT_EQ(task.storeMaintenance.status.pending.createdAt, 1714979289) << json;
    EXPECT_EQ(task.storeMaintenance.status.pending.due, 1714979289) << json;
  }
}

}  // namespace
}  // namespace v016::registry
