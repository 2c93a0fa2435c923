// Removal of a calendar event's queued tasks, against a SQLite store.
#include <gtest/gtest.h>

#include <limits>

#include "support/temp_dir.h"
#include "v1/groupware/schedule_tasks.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/task.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::groupware::calendar::schedule {
namespace {

using v1::registry::schema::Task;
using v1::registry::schema::TaskStatus;

class EventTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    store::sqlite::SqliteSettings s;
    s.path = (dir_ / "store.sqlite").string();
    s.pool_workers = 1;
    auto opened = store::sqlite::SqliteStore::open(s);
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE((*opened)->create_tables());
    store_ = store::Store(*opened);
  }

  void queue(uint64_t id, store::Bytes value) {
    store::WriteBatch b;
    b.set(store::TaskQueueClass{store::TaskQueueClass::Form::Task, store::TaskId::explicit_id(id), 0, 0},
          std::move(value));
    ASSERT_TRUE(store_.commit(b));
  }
  static store::Bytes alarm_due_at(uint64_t due) {
    Task t{};
    t.variant = Task::kCalendarAlarmEmail;
    t.calendarAlarmEmail.status.variant = TaskStatus::kPending;
    t.calendarAlarmEmail.status.pending.createdAt = 1;
    t.calendarAlarmEmail.status.pending.due = due;
    return v1::registry::Object::from(t).encode();
  }
  static store::Bytes failed_merge() {
    Task t{};
    t.variant = Task::kMergeThreads;
    t.mergeThreads.status.variant = TaskStatus::kFailed;
    t.mergeThreads.status.failed.failureReason = "gone";
    return v1::registry::Object::from(t).encode();
  }

  tw::testing::TempDir dir_;
  store::Store store_;
};

struct SeenOps {
  std::size_t accounts = 0, collections = 0, documents = 0;
  std::vector<store::ValueClass> cleared;
};
SeenOps seen_ops(const store::WriteBatch& batch) {
  SeenOps s;
  for (const store::Operation& op : batch.ops()) {
    if (std::holds_alternative<store::OpAccountId>(op)) ++s.accounts;
    if (std::holds_alternative<store::OpCollection>(op)) ++s.collections;
    if (std::holds_alternative<store::OpDocumentId>(op)) ++s.documents;
    if (const auto* v = std::get_if<store::OpValue>(&op); v && std::holds_alternative<store::OpClear>(v->op)) {
      s.cleared.push_back(v->value_class);
    }
  }
  return s;
}

constexpr TaskRef kOwner{TaskRef::Kind::Owner, 0};
constexpr TaskRef kAccount9{TaskRef::Kind::Account, 9};
constexpr TaskRef kAccount10{TaskRef::Kind::Account, 10};

TEST_F(EventTasks, QueuedTasksAreDeletedByTheirDerivedIds) {
  queue(task_id(5, 7, kOwner), alarm_due_at(1000));
  queue(task_id(5, 7, kAccount9), failed_merge());
  const std::vector<store::ValueClass> expected = {
      store::TaskQueueClass{store::TaskQueueClass::Form::Task, store::TaskId::document(), 0, 0},
      store::TaskQueueClass{store::TaskQueueClass::Form::Due, store::TaskId::document(), 0, 1000},
      store::TaskQueueClass{store::TaskQueueClass::Form::Task, store::TaskId::hashed(9), 0, 0},
      store::TaskQueueClass{store::TaskQueueClass::Form::Due, store::TaskId::hashed(9), 3,
                            std::numeric_limits<uint64_t>::max()},
  };
  // Read one by one, and through a table that lists both ids.
  PendingTasks none;
  PendingTasks table;
  table.state = PendingTasks::State::Unresolved;
  table.ids = {task_id(5, 7, kOwner), task_id(5, 7, kAccount9)};
  std::sort(table.ids.begin(), table.ids.end());
  for (PendingTasks* pending : {&none, &table}) {
    store::WriteBatch batch;
    ASSERT_TRUE(step({kOwner, kAccount10, kAccount9}, batch, *pending, 5, 7, store_));
    const SeenOps s = seen_ops(batch);
    EXPECT_EQ(s.accounts, 1u);
    EXPECT_EQ(s.collections, 1u);
    EXPECT_EQ(s.documents, 2u);
    EXPECT_EQ(s.cleared, expected);
  }
  EXPECT_EQ(none.state, PendingTasks::State::None);
  ASSERT_EQ(table.state, PendingTasks::State::Resolved);
  EXPECT_EQ(table.resolved.size(), 2u);
}

TEST_F(EventTasks, NothingQueuedNothingAppended) {
  PendingTasks table;
  table.state = PendingTasks::State::Unresolved;
  table.ids = {1, 2};
  store::WriteBatch batch;
  ASSERT_TRUE(step({}, batch, table, 5, 7, store_));
  ASSERT_TRUE(step({kOwner, kAccount9}, batch, table, 5, 7, store_));
  EXPECT_TRUE(batch.ops().empty());
  EXPECT_EQ(table.state, PendingTasks::State::Unresolved);  // its ids were not referenced
  auto due = read_task_due(store_, task_id(5, 7, kOwner));
  ASSERT_TRUE(due);
  EXPECT_FALSE(due->has_value());
}

TEST_F(EventTasks, AnUndecodableTaskEndsTheStep) {
  queue(task_id(5, 7, kOwner), {0xFF, 0xFF});
  queue(task_id(5, 7, kAccount9), failed_merge());
  PendingTasks table;
  table.state = PendingTasks::State::Unresolved;
  table.ids = {task_id(5, 7, kOwner), task_id(5, 7, kAccount9)};
  std::sort(table.ids.begin(), table.ids.end());
  store::WriteBatch batch;
  EXPECT_FALSE(step({kAccount9}, batch, table, 5, 7, store_));
  EXPECT_EQ(table.state, PendingTasks::State::None);
  PendingTasks none;
  EXPECT_FALSE(step({kOwner}, batch, none, 5, 7, store_));
}

}  // namespace
}  // namespace v1::groupware::calendar::schedule
