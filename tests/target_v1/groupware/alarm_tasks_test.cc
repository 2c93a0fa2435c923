#include "target_v1/groupware/alarm_tasks.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "v1/groupware/schedule_tasks.h"

namespace target_v1::groupware {
namespace {

using tw::testing::TempDir;
namespace schedule = v1::groupware::calendar::schedule;

constexpr uint32_t kAlarmOwner = 21;
constexpr uint32_t kAlarmEvent = 5;

TEST(AlarmTasks, QueuesOneTaskPerHolderUnderItsKey) {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::store::WriteBatch batch;
  batch.with_account_id(kAlarmOwner);
  batch.with_collection(9);
  batch.with_document(kAlarmEvent);
  AlarmEntry owner_mail;
  owner_mail.email = true;
  owner_mail.event_start = 1800000000;
  owner_mail.event_end = 1800003600;
  owner_mail.due = 1799999100;
  owner_mail.identifier = 1;
  AlarmEntry other_note;
  other_note.holder_kind = 1;
  other_note.holder_account = 7;
  other_note.due = 1799999000;
  other_note.source = 2;
  other_note.recurrence_id = 1800000000;
  ASSERT_TRUE(schedule_alarm_tasks(batch, {owner_mail, other_note}, 1700000000));
  ASSERT_TRUE(store.commit(batch));

  auto owner = schedule::read_task_due(store, schedule::task_id(kAlarmOwner, kAlarmEvent, {}));
  ASSERT_TRUE(owner && *owner);
  EXPECT_EQ((*owner)->type, 0);  // CalendarAlarmEmail
  EXPECT_EQ((*owner)->due, 1799999100u);
  auto other = schedule::read_task_due(
      store, schedule::task_id(kAlarmOwner, kAlarmEvent, {schedule::TaskRef::Kind::Account, 7}));
  ASSERT_TRUE(other && *other);
  EXPECT_EQ((*other)->type, 1);  // CalendarAlarmNotification
  EXPECT_EQ((*other)->due, 1799999000u);
}

TEST(AlarmTasks, NeedsAnAccountAndADocument) {
  v1::store::WriteBatch empty;
  EXPECT_TRUE(schedule_alarm_tasks(empty, {}, 0));
  EXPECT_TRUE(empty.ops().empty());

  auto no_account = schedule_alarm_tasks(empty, {AlarmEntry{}}, 0);
  ASSERT_FALSE(no_account);
  EXPECT_NE(no_account.error().to_string().find("No account is set for an alarm task."), std::string::npos);

  v1::store::WriteBatch account_only;
  account_only.with_account_id(kAlarmOwner);
  auto no_document = schedule_alarm_tasks(account_only, {AlarmEntry{}}, 0);
  ASSERT_FALSE(no_document);
  EXPECT_NE(no_document.error().to_string().find("No document is set for a document task."), std::string::npos);
}

}  // namespace
}  // namespace target_v1::groupware
