#include <gtest/gtest.h>

#include <map>

#include "v1/store/ephemeral_store.h"
#include "v1/store/scheduled_task.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

// A task of the shape the queue relies on. Stored form:
//   0x00 kind:1 [document_id:8be]
// with the document id present once one was set.
class FakeTask final : public SchedulableTask {
 public:
  FakeTask(uint8_t kind, TaskSchedule schedule, std::size_t hint = 64)
      : kind_(kind), schedule_(schedule), hint_(hint) {}

  uint8_t kind() const override { return kind_; }
  TaskSchedule schedule() const override { return schedule_; }
  void set_document_id(uint64_t id) override { document_ = id; }
  void encode(Bytes& out) const override {
    out.push_back(0x00);
    out.push_back(kind_);
    if (document_) {
      for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(*document_ >> shift));
    }
  }
  std::size_t size_hint() const override { return hint_; }
  std::unique_ptr<SchedulableTask> clone() const override { return std::make_unique<FakeTask>(*this); }

 private:
  uint8_t kind_;
  TaskSchedule schedule_;
  std::size_t hint_;
  std::optional<uint64_t> document_;
};

std::unique_ptr<SchedulableTask> task(uint8_t kind, uint8_t form, std::optional<uint64_t> due) {
  return std::make_unique<FakeTask>(kind, TaskSchedule{form, due});
}

// The two OpValue operations schedule_task appends, in order.
std::vector<const OpValue*> values_of(const WriteBatch& b) {
  std::vector<const OpValue*> out;
  for (const auto& op : b.ops()) {
    if (const auto* v = std::get_if<OpValue>(&op)) out.push_back(v);
  }
  return out;
}

Bytes key_of(const ValueClass& cls, uint32_t account = 0, uint32_t document = 0) {
  Bytes out;
  ValueKey::serialize(cls, out, account, 0, document, true);
  return out;
}

TEST(ScheduleTask, RecordAndDueEntryBytes) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint8_t form;
    std::optional<uint64_t> due;
    Bytes due_key;    // with the letter
    Bytes due_value;
    uint32_t task_kinds;
  };
  // Task id 0x1122334455667788 throughout.
  const Case cases[] = {
      {"form 0 dated, empty value", 3, 0, 0x0102030405060708ull,
       {'f', 0x01, 0x00, 0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
        0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
       {}, 1u << 3},
      {"form 1 value 01", 7, 1, 0x10ull,
       {'f', 0x01, 0x00, 0x07, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
       {0x01}, 1u << 7},
      {"form 3 value 02, kind 40 sets bit 8", 40, 3, 0x20ull,
       {'f', 0x01, 0x00, 0x28, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
       {0x02}, 1u << 8},
      {"form 2 undated sorts last, no bit", 4, 2, std::nullopt,
       {'f', 0x01, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
       {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBatch b;
    b.schedule_task(TaskId::explicit_id(0x1122334455667788ull), task(c.kind, c.form, c.due), TaskDocument::as_is());
    auto values = values_of(b);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(key_of(values[0]->value_class),
              (Bytes{'f', 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(std::get<OpSet>(values[0]->op).bytes, (Bytes{0x00, c.kind}));
    EXPECT_EQ(key_of(values[1]->value_class), c.due_key);
    EXPECT_EQ(std::get<OpSet>(values[1]->op).bytes, c.due_value);
    EXPECT_EQ(b.task_kinds, c.task_kinds);
    // Record: key 9 + value 2; due entry: key 19 + its value.
    EXPECT_EQ(b.bytes(), 9 + 2 + 19 + c.due_value.size());
    EXPECT_EQ(b.op_count(), 2u);
  }
}

TEST(ScheduleTask, WithDocumentStoresTheGivenIdAndDocumentKeysUseTheSelector) {
  WriteBatch b;
  b.with_account_id(2).with_document(9);
  b.schedule_task(TaskId::document(), task(1, 0, 5), TaskDocument::with_document(0x0A0B0C0D));
  auto values = values_of(b);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(std::get<OpSet>(values[0]->op).bytes, (Bytes{0x00, 0x01, 0, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D}));
  // The keys name the task by (account << 32) | document of the key.
  EXPECT_EQ(key_of(values[0]->value_class, 2, 9), (Bytes{'f', 0x00, 0, 0, 0, 2, 0, 0, 0, 9}));
  EXPECT_EQ(key_of(values[1]->value_class, 2, 9),
            (Bytes{'f', 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 9}));
}

TEST(ScheduleTask, AtCommitCountsTheSizeHintAndEncodesLater) {
  WriteBatch b;
  b.schedule_task(TaskId::explicit_id(1), std::make_unique<FakeTask>(2, TaskSchedule{0, 1}, 300),
                  TaskDocument::at_commit(0));
  auto values = values_of(b);
  ASSERT_EQ(values.size(), 2u);
  const auto& value = std::get<OpSetAtCommit>(values[0]->op).value;
  EXPECT_EQ(value->size_hint(), 300u);
  EXPECT_EQ(b.bytes(), 9 + 300 + 19u);

  AssignedIds ids;
  ids.assign_range(0, 2, 0x01020304 + 1);  // slot 0 gets 0x01020304
  auto out = value->serialize_at_commit(ids);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bytes, (Bytes{0x00, 0x02, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_FALSE(out->reported);
}

TEST(ScheduleTask, AtCommitTaskOfANewDocumentIsStoredWithTheAssignedId) {
  Store store(EphemeralStore::create());
  WriteBatch b;
  b.with_account_id(3).with_collection(1);
  const uint32_t slot = b.with_new_documents();
  auto doc = b.current_document();
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc, DocumentRef::assigned(slot));
  b.schedule_task(TaskId::document(), task(0, 0, 0x42), TaskDocument::at_commit(slot));
  auto ids = store.commit(b);
  ASSERT_TRUE(ids) << ids.error().to_string();
  const uint32_t id = ids->id_at(slot);

  std::map<Bytes, Bytes> rows;
  IterateParams p;
  p.subspace = 'f';
  p.begin = {0x00};
  p.end = Bytes(20, 0xFF);
  ASSERT_TRUE(store.iterate(p, [&](ByteView k, ByteView v) -> Result<bool> {
    rows.emplace(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
    return true;
  }));
  const Bytes id_bytes{0, 0, 0, 3, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                       static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
  Bytes record_key{0x00};
  record_key.insert(record_key.end(), id_bytes.begin(), id_bytes.end());
  Bytes due_key{0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x42};
  due_key.insert(due_key.end(), id_bytes.begin(), id_bytes.end());
  Bytes record_value{0x00, 0x00, 0, 0, 0, 0};
  record_value.insert(record_value.end(), id_bytes.begin() + 4, id_bytes.end());
  EXPECT_EQ(rows, (std::map<Bytes, Bytes>{{record_key, record_value}, {due_key, Bytes{}}}));
}

TEST(ScheduleTaskDeathTest, DocumentIdOfANonDocumentTaskStops) {
  EXPECT_DEATH(
      {
        WriteBatch b;
        b.schedule_task(TaskId::explicit_id(1), task(5, 0, 1), TaskDocument::with_document(3));
      },
      "internal error: entered unreachable code: task type does not carry a document id");
  EXPECT_DEATH(
      {
        AtCommitTask t(task(3, 0, 1), 0);
        AssignedIds ids;
        ids.assign_range(0, 1, 1);
        (void)t.serialize_at_commit(ids);
      },
      "internal error: entered unreachable code: task type does not carry a document id");
}

}  // namespace
}  // namespace v1::store
