#include "target_v1/groupware/groupware_delete.h"

#include "target_v1/groupware/alarm_tasks.h"
#include "target_v1/groupware/event_alarm_holders.h"
#include "target_v1/groupware/event_record.h"
#include "target_v1/groupware/groupware_stored_value.h"
#include "v1/groupware/schedule_tasks.h"

#include <gtest/gtest.h>

#include <string>

#include "source_v016/records_groupware.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "v1/common/server.h"
#include "v1/store/operation.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

using tw::testing::TempDir;
namespace records = source_v016::records;

constexpr uint32_t kDeleteAccount = 4;

struct DeleteTarget {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::common::Server server;
  model::KeptBlobs kept;
  std::vector<model::ReportItem> items;
  writer::Principal principal{kDeleteAccount, std::nullopt};

  writer::WriteContext context() {
    return writer::WriteContext{store, server, std::nullopt, principal, kDeleteAccount, 0, kept, items};
  }
  v1::store::Archive stored(model::Collection collection, uint32_t id) {
    auto got = store.get_archive(
        v1::store::ValueKey{kDeleteAccount, static_cast<uint8_t>(collection), id, v1::store::Property{50}});
    EXPECT_TRUE(got && *got);
    return got && *got ? std::move(**got) : v1::store::Archive{};
  }
  bool present(model::Collection collection, uint32_t id) {
    auto got = store.get_archive(
        v1::store::ValueKey{kDeleteAccount, static_cast<uint8_t>(collection), id, v1::store::Property{50}});
    return got && *got;
  }
};

bool is_property(const v1::store::ValueClass& cls, uint8_t field) {
  const auto* p = cls.get_if<v1::store::Property>();
  return p != nullptr && p->field == field;
}

TEST(GroupwareDelete, RemovesACalendarInOrderAndLeavesNoVanishedEntry) {
  DeleteTarget t;
  records::Calendar calendar;
  calendar.document_id = 2;
  calendar.name = "Home";
  calendar.acls = {{9, 0x03}};
  std::vector<model::SourceObject> objects = {model::SourceObject(2, false, calendar)};
  auto context = t.context();
  ASSERT_TRUE(write_calendars(context, objects));

  v1::store::WriteBatch batch;
  batch.with_account_id(kDeleteAccount);
  ASSERT_TRUE(append_object_removal(t.store, t.principal, batch, kDeleteAccount, 2, model::Collection::Calendar,
                            t.stored(model::Collection::Calendar, 2)));
  const auto& ops = batch.ops();
  ASSERT_GE(ops.size(), 5u);
  EXPECT_EQ(std::get<v1::store::OpCollection>(ops[1]).collection, 8);
  EXPECT_EQ(std::get<v1::store::OpDocumentId>(ops[2]).document.value, 2u);
  EXPECT_TRUE(is_property(std::get<v1::store::OpAssertValue>(ops[3]).value_class, 50));
  const auto& last = std::get<v1::store::OpValue>(ops.back());
  EXPECT_TRUE(is_property(last.value_class, 50));
  EXPECT_TRUE(std::holds_alternative<v1::store::OpClear>(last.op));
  // The share removal sits between the assertion and the clear.
  std::size_t grant_ops = 0;
  for (std::size_t i = 4; i + 1 < ops.size(); ++i) grant_ops += std::holds_alternative<v1::store::OpValue>(ops[i]);
  EXPECT_GE(grant_ops, 1u);

  batch.serialize_changes();
  for (const auto& op : batch.ops()) {
    if (const auto* log = std::get_if<v1::store::OpLog>(&op)) {
      EXPECT_FALSE(log->kind == 1 && log->collection == 252);
    }
  }
  ASSERT_TRUE(t.store.commit(batch));
  EXPECT_FALSE(t.present(model::Collection::Calendar, 2));
}

TEST(GroupwareDelete, LeavesAVanishedEntryForAFileNode) {
  DeleteTarget t;
  records::FileNode node;
  node.document_id = 7;
  node.name = "notes";
  std::vector<model::SourceObject> objects = {model::SourceObject(7, false, node)};
  auto context = t.context();
  ASSERT_TRUE(write_file_nodes(context, objects));

  v1::store::WriteBatch batch;
  batch.with_account_id(kDeleteAccount);
  ASSERT_TRUE(append_object_removal(t.store, t.principal, batch, kDeleteAccount, 7, model::Collection::FileNode,
                            t.stored(model::Collection::FileNode, 7)));
  batch.serialize_changes();
  bool vanished = false;
  for (const auto& op : batch.ops()) {
    if (const auto* log = std::get_if<v1::store::OpLog>(&op)) vanished |= log->kind == 1 && log->collection == 254;
  }
  EXPECT_TRUE(vanished);
  ASSERT_TRUE(t.store.commit(batch));
  EXPECT_FALSE(t.present(model::Collection::FileNode, 7));
}

TEST(GroupwareDelete, WithdrawsTheAlarmTasksOfAnEventWithAlarms) {
  namespace schedule = v1::groupware::calendar::schedule;
  DeleteTarget t;
  const std::vector<v1::quillet::ICalendarComponent> components;
  const EventTimes times;
  EventData data{&components, &times, {{33, 0, {{0, 0x1}}}}};
  auto archived = archive_event_data(data);
  ASSERT_TRUE(archived);
  auto wrapped = wrap_stored_data(std::move(*archived), kEventDataDictionary);
  ASSERT_TRUE(wrapped);
  CalendarEventRecord record;
  record.uid = "event";
  record.flags = 0x120;
  auto record_archive = record.archive();
  ASSERT_TRUE(record_archive);

  v1::store::WriteBatch write;
  write.with_account_id(kDeleteAccount);
  write.with_collection(9);
  write.with_document(6);
  write.set_archived(std::move(*record_archive), true);
  write.set(v1::store::Property{1}, std::move(*wrapped));
  AlarmEntry owner;
  owner.due = 2000000000;
  AlarmEntry other = owner;
  other.holder_kind = 1;
  other.holder_account = 33;
  ASSERT_TRUE(schedule_alarm_tasks(write, {owner, other}, 1));
  ASSERT_TRUE(t.store.commit(write));
  const uint64_t other_task = schedule::task_id(kDeleteAccount, 6, {schedule::TaskRef::Kind::Account, 33});
  ASSERT_TRUE(*schedule::read_task_due(t.store, other_task));

  v1::store::WriteBatch batch;
  batch.with_account_id(kDeleteAccount);
  ASSERT_TRUE(append_object_removal(t.store, t.principal, batch, kDeleteAccount, 6, model::Collection::CalendarEvent,
                            t.stored(model::Collection::CalendarEvent, 6)));
  ASSERT_TRUE(t.store.commit(batch));
  EXPECT_FALSE(t.present(model::Collection::CalendarEvent, 6));
  EXPECT_FALSE(*schedule::read_task_due(t.store, schedule::task_id(kDeleteAccount, 6, {})));
  EXPECT_FALSE(*schedule::read_task_due(t.store, other_task));
  auto data_left = t.store.get_archive(v1::store::ValueKey{kDeleteAccount, 9, 6, v1::store::Property{1}});
  ASSERT_TRUE(data_left);
  EXPECT_FALSE(*data_left);
}

// Stores an event record with `flags`, its event data (one user entry of
// account 33 with default alerts) and alarm tasks for the owner and 33.
void store_event_with_alarms(DeleteTarget& t, uint32_t id, uint16_t flags) {
  const std::vector<v1::quillet::ICalendarComponent> components;
  const EventTimes times;
  EventData data{&components, &times, {{33, 0, {{0, 0x1}}}}};
  auto wrapped = wrap_stored_data(*archive_event_data(data), kEventDataDictionary);
  ASSERT_TRUE(wrapped);
  CalendarEventRecord record;
  record.flags = flags;
  v1::store::WriteBatch write;
  write.with_account_id(kDeleteAccount);
  write.with_collection(9);
  write.with_document(id);
  write.set_archived(*record.archive(), true);
  write.set(v1::store::Property{1}, std::move(*wrapped));
  AlarmEntry owner;
  owner.due = 2000000000;
  AlarmEntry other = owner;
  other.holder_kind = 1;
  other.holder_account = 33;
  ASSERT_TRUE(schedule_alarm_tasks(write, {owner, other}, 1));
  ASSERT_TRUE(t.store.commit(write));
}

TEST(PreviousEventAlarms, AreWithdrawnOnlyWhenTheStoredVersionHadAlarms) {
  namespace schedule = v1::groupware::calendar::schedule;
  struct Case {
    uint16_t flags;
    bool withdrawn;
  };
  for (const Case c : {Case{0x120, true}, Case{0x100, false}}) {
    DeleteTarget t;
    store_event_with_alarms(t, 6, c.flags);
    writer::WriteContext context{t.store, t.server, std::nullopt, t.principal, kDeleteAccount, 1, t.kept, t.items};
    auto previous = read_existing_pair(context, model::Collection::CalendarEvent, 6, 1);
    ASSERT_TRUE(previous && *previous);
    auto batch = writer::new_batch(std::nullopt, kDeleteAccount);
    ASSERT_TRUE(clean_up_previous_alarms(context, batch, 6, **previous));
    if (!batch.batch.ops().empty()) {
      batch.finished = 1;
      ASSERT_TRUE(writer::commit(t.store, batch));
    }
    const uint64_t other_task = schedule::task_id(kDeleteAccount, 6, {schedule::TaskRef::Kind::Account, 33});
    EXPECT_EQ(schedule::read_task_due(t.store, other_task)->has_value(), !c.withdrawn) << c.flags;
    EXPECT_EQ(schedule::read_task_due(t.store, schedule::task_id(kDeleteAccount, 6, {}))->has_value(), !c.withdrawn);
  }
}

TEST(GroupwareDelete, AddsNothingOutsideTheGroupwareCollections) {
  DeleteTarget t;
  for (auto collection : {model::Collection::Thread, model::Collection::PushSubscription, model::Collection::Email}) {
    v1::store::WriteBatch batch;
    ASSERT_TRUE(append_object_removal(t.store, t.principal, batch, kDeleteAccount, 1, collection, v1::store::Archive{}));
    EXPECT_TRUE(batch.ops().empty());
  }
}

TEST(GroupwareDelete, FailsOnARecordThatDoesNotOpen) {
  DeleteTarget t;
  v1::store::Archive broken;
  broken.payload = {1, 2, 3};
  broken.form = 2;
  v1::store::WriteBatch batch;
  auto removed =
      append_object_removal(t.store, t.principal, batch, kDeleteAccount, 1, model::Collection::Calendar, std::move(broken));
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().error_class(), model::ErrorClass::Account);
}

TEST(GroupwareDelete, MapsRecordFlagsToMetadataBits) {
  struct Case {
    model::Collection collection;
    uint16_t flags;
    uint8_t bits;
  };
  const Case cases[] = {
      {model::Collection::Calendar, 0x06, 0x02},        {model::Collection::AddressBook, 0x01, 0x01},
      {model::Collection::CalendarEvent, 0x400, 0x01},  {model::Collection::CalendarEvent, 0x10, 0x02},
      {model::Collection::CalendarEvent, 0x20, 0x00},   {model::Collection::FileNode, 0x04, 0x02},
      {model::Collection::FileNode, 0x03, 0x03},        {model::Collection::CalendarEventNotification, 0xFF, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(container_metadata_bits(c.collection, c.flags), c.bits) << static_cast<int>(c.collection) << " " << c.flags;
  }
}

}  // namespace
}  // namespace target_v1::groupware
