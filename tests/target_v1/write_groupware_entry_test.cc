// The groupware writers reached through the target's entry points, with the
// server stage started: write, report, delete.
#include <gtest/gtest.h>

#include "source_v016/records_groupware.h"
#include "target_v1/writer_target.h"

namespace target_v1 {
namespace {

using test_support::kWriterAccount;
using test_support::WriterTarget;
namespace records = source_v016::records;

TEST(GroupwareEntry, WritesReportsAndDeletesThroughTheTarget) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  records::Calendar calendar;
  calendar.document_id = 4;
  calendar.name = "Team";
  records::CalendarPreference preference;
  preference.account_id = kWriterAccount;
  preference.name = "Team";
  preference.time_zone = "Atlantis/Capital";
  calendar.preferences = {preference};
  auto batch = model::ObjectBatch::of_kind(model::ObjectKind::Calendar);
  batch.objects.push_back(model::SourceObject(4, false, calendar));

  auto written = t.target->write_objects(kWriterAccount, batch, {}, 0);
  ASSERT_TRUE(written) << written.error().to_string();
  ASSERT_EQ(written->size(), 1u);
  EXPECT_EQ((*written)[0].message, "time zone Atlantis/Capital is unknown to v1, the default time zone applies");
  EXPECT_TRUE(t.stored(model::Collection::Calendar, 4));

  auto again = t.target->write_objects(kWriterAccount, batch, {}, 1);
  ASSERT_TRUE(again) << again.error().to_string();

  auto deleted = t.target->delete_objects(kWriterAccount, model::Collection::Calendar, {4, 5});
  ASSERT_TRUE(deleted) << deleted.error().to_string();
  EXPECT_FALSE(t.stored(model::Collection::Calendar, 4));
}

}  // namespace
}  // namespace target_v1
