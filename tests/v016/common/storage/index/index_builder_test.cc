// The operations and change marks the index builder appends.
#include "v016/common/storage/index/index_builder.h"

#include <gtest/gtest.h>

#include "generic/registry/types/datetime.h"
#include "support/hex.h"
#include "v016/registry/object.h"
#include "v016/registry/schema.h"

namespace v016::common::storage::index {
namespace {

using support::hex;
using v016::store::Bytes;
using v016::store::Operation;
using v016::store::ValueClass;
using v016::store::WriteBatch;

// A batch on account 1, collection 1, document 5, with its selector
// operations left out of what the tests look at.
struct Selected {
  WriteBatch batch;
  std::size_t first = 0;
  Selected() {
    batch.with_account_id(1).with_collection(1).with_document_id(5);
    first = batch.ops().size();
  }
  std::vector<const Operation*> appended() const {
    std::vector<const Operation*> out;
    for (std::size_t i = first; i < batch.ops().size(); ++i) out.push_back(&batch.ops()[i]);
    return out;
  }
  const v016::store::ChangeSet* changes(uint8_t collection) const {
    const auto* account = batch.pending_changes(1);
    return account ? account->change_sets.find(collection) : nullptr;
  }
};

void apply_all(WriteBatch& batch, const std::vector<IndexItem>& items, bool set, std::optional<uint32_t> tenant = {}) {
  for (const auto& item : items) ASSERT_TRUE(IndexBuilder::apply_item(batch, item, 99, tenant, set).has_value());
}

TEST(IndexBuilder, IndexEntriesAndValues) {
  Selected s;
  apply_all(s.batch, {IndexEntry{13, IndexKey::owned({})}, IndexEntry{13, IndexKey::u32_be(0)},
                      ValueEntry{IndexKey::none(), ValueClass::Property{91}},
                      ValueEntry{IndexKey::owned({}), ValueClass::Property{92}}},
            true);
  const auto ops = s.appended();
  ASSERT_EQ(ops.size(), 2u);
  const auto& index = std::get<Operation::Index>(ops[0]->v);
  EXPECT_EQ(index.key, hex("00 00 00 00"));
  EXPECT_TRUE(index.set);
  EXPECT_EQ(s.batch.byte_count(), 4u + 12 + ValueClass(ValueClass::Property{92}).serialized_size());
  EXPECT_EQ(s.batch.op_count(), 2u);
}

TEST(IndexBuilder, QuotaCountsAgainstAccountAndTenant) {
  Selected s;
  apply_all(s.batch, {Quota{0}}, true);
  EXPECT_EQ(s.appended().size(), 1u);
  apply_all(s.batch, {Quota{300}}, false, 7);
  const auto ops = s.appended();
  ASSERT_EQ(ops.size(), 3u);
  const auto& tenant = std::get<Operation::Value>(ops[2]->v);
  EXPECT_TRUE(std::holds_alternative<ValueClass::TenantQuota>(tenant.cls.v));
  EXPECT_EQ(std::get<v016::store::ValueChange::AddCounter>(tenant.change.v).amount, -300);
}

TEST(IndexBuilder, RemovingGrantsClearsAndNotifiesWithOneId) {
  Selected s;
  apply_all(s.batch, {Acl{{{7, 1}, {8, 2}, {9, 3}}}}, false);
  const auto ops = s.appended();
  ASSERT_EQ(ops.size(), 6u);
  std::optional<uint64_t> id;
  for (std::size_t i = 0; i < 6; i += 2) {
    const auto& clear = std::get<Operation::Value>(ops[i]->v);
    EXPECT_TRUE(std::holds_alternative<v016::store::ValueChange::Delete>(clear.change.v));
    const auto& note = std::get<Operation::Value>(ops[i + 1]->v);
    const auto& cls = std::get<ValueClass::ShareNotification>(note.cls.v);
    if (id) {
      EXPECT_EQ(cls.notification_id, *id);
    }
    id = cls.notification_id;
  }
  // The record of grantee 7: owner 1, document 5, collection 1, changed by
  // 99, rights 1 before and 0 after.
  const auto& record = std::get<v016::store::ValueChange::Set>(std::get<Operation::Value>(ops[1]->v).change.v).value;
  EXPECT_EQ(record, hex("00 00 00 01 00 00 00 05 01 00 00 00 63 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(s.batch.pending_changes(9)->latest_share_notification, id);
}

TEST(IndexBuilder, ChangedGrantsTouchOnlyTheDifferences) {
  Selected s;
  IndexBuilder b;
  b.changed_by = 4;
  b.current = std::vector<IndexItem>{Acl{{{7, 0x10}, {9, 0x20}}}};
  b.changed = std::vector<IndexItem>{Acl{{{9, 0x20}, {11, 0x30}}}};
  ASSERT_TRUE(std::move(b).build(s.batch).has_value());
  const auto ops = s.appended();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(std::get<ValueClass::Acl>(std::get<Operation::Value>(ops[0]->v).cls.v).grantee_id, 7u);
  EXPECT_EQ(std::get<ValueClass::Acl>(std::get<Operation::Value>(ops[2]->v).cls.v).grantee_id, 11u);
  EXPECT_EQ(std::get<v016::store::ValueChange::Set>(std::get<Operation::Value>(ops[2]->v).change.v).value,
            hex("00 00 00 00 00 00 00 30"));
  EXPECT_EQ(s.batch.byte_count(), 12u + 20 + 2 * (ValueClass(ValueClass::ShareNotification{0, 0}).serialized_size() + 29));

  Selected reordered;
  IndexBuilder r;
  r.current = std::vector<IndexItem>{Acl{{{7, 0x10}, {9, 0x20}}}};
  r.changed = std::vector<IndexItem>{Acl{{{9, 0x20}, {7, 0x10}}}};
  ASSERT_TRUE(std::move(r).build(reordered.batch).has_value());
  EXPECT_TRUE(reordered.appended().empty());
}

TEST(IndexBuilder, ChangedValuesAndLogItems) {
  Selected s;
  IndexBuilder b;
  b.current = std::vector<IndexItem>{ValueEntry{IndexKey::owned(hex("01")), ValueClass::Property{91}},
                                     LogItem{0, 5}, LogContainer{1}, Quota{10}};
  b.changed = std::vector<IndexItem>{ValueEntry{IndexKey::none(), ValueClass::Property{92}}, LogItem{0, 6},
                                     LogContainer{1}, Quota{10}};
  ASSERT_TRUE(std::move(b).build(s.batch).has_value());
  const auto ops = s.appended();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<v016::store::ValueChange::Delete>(std::get<Operation::Value>(ops[0]->v).change.v));
  const auto& set = std::get<Operation::Value>(ops[1]->v);
  EXPECT_EQ(std::get<ValueClass::Property>(set.cls.v).field, 92);
  EXPECT_TRUE(std::get<v016::store::ValueChange::Set>(set.change.v).value.empty());
  const auto* log = s.changes(0);
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->deleted.contains((uint64_t{5} << 32) | 5));
  EXPECT_TRUE(log->inserted.contains((uint64_t{6} << 32) | 5));
  EXPECT_TRUE(s.changes(1)->container_updated.contains(5)) << "an equal container item marks an update";

  Selected again;
  apply_all(again.batch, {LogItem{0, 5}}, false);
  apply_all(again.batch, {LogItem{0, 5}}, true);
  EXPECT_TRUE(again.changes(0)->updated.contains((uint64_t{5} << 32) | 5));
}

// The task a SearchIndex item scheduled: its stored form under the
// task-queue key without a due time, then its variant under (due, id).
struct ScheduledIndexTask {
  uint64_t id = 0;
  uint64_t due = 0;
  Bytes variant;
  v016::registry::schema::Task task;
};

ScheduledIndexTask scheduled_index_task(const Operation* stored, const Operation* due_entry) {
  ScheduledIndexTask out;
  const auto& first = std::get<Operation::Value>(stored->v);
  const auto& second = std::get<Operation::Value>(due_entry->v);
  const auto& key = std::get<ValueClass::TaskQueue>(first.cls.v);
  const auto& due_key = std::get<ValueClass::TaskQueue>(second.cls.v);
  EXPECT_FALSE(key.due.has_value());
  EXPECT_EQ(due_key.task_id, key.task_id);
  out.id = key.task_id;
  out.due = due_key.due.value_or(~uint64_t{0});
  out.variant = std::get<v016::store::ValueChange::Set>(second.change.v).value;
  const Bytes& value = std::get<v016::store::ValueChange::Set>(first.change.v).value;
  auto object = v016::registry::pickle::decode_object(v016::registry::ObjectType(106), value);
  EXPECT_TRUE(object.has_value());
  if (object) out.task = *static_cast<const v016::registry::schema::Task*>(object->record());
  return out;
}

TEST(IndexBuilder, SearchIndexItemsScheduleIndexingTasks) {
  namespace schema = v016::registry::schema;
  struct Case {
    bool set;
    uint8_t index;
    uint16_t variant;
    const char* variant_bytes;
  };
  const Case cases[] = {{true, 0, schema::Task::kIndexDocument, "00 00"},
                        {false, 2, schema::Task::kUnindexDocument, "00 01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Selected s;
    const auto before = static_cast<uint64_t>(generic::registry::types::now_seconds());
    ASSERT_TRUE(IndexBuilder::apply_item(s.batch, SearchIndex{1, c.index}, 0, std::nullopt, c.set).has_value());
    const auto after = static_cast<uint64_t>(generic::registry::types::now_seconds());
    const auto ops = s.appended();
    ASSERT_EQ(ops.size(), 2u);
    const auto scheduled = scheduled_index_task(ops[0], ops[1]);
    EXPECT_NE(scheduled.id, 0u);
    EXPECT_EQ(scheduled.variant, hex(c.variant_bytes));
    EXPECT_GE(scheduled.due, before);
    EXPECT_LE(scheduled.due, after);
    ASSERT_EQ(scheduled.task.variant, c.variant);
    const auto& body = c.set ? scheduled.task.indexDocument : scheduled.task.unindexDocument;
    EXPECT_EQ(body.documentType, c.index);
    EXPECT_EQ(body.accountId, 1u);
    EXPECT_EQ(body.documentId, 5u);
    EXPECT_EQ(body.status.variant, schema::TaskStatus::kPending);
    EXPECT_EQ(static_cast<uint64_t>(body.status.pending.due), scheduled.due);
    EXPECT_EQ(body.status.pending.createdAt, body.status.pending.due);
    EXPECT_EQ(s.batch.op_count(), 2u);
  }
}

TEST(IndexBuilder, ChangedSearchIndexItemsScheduleTheCurrentType) {
  Selected s;
  IndexBuilder builder;
  builder.current = std::vector<IndexItem>{SearchIndex{1, 1}};
  builder.changed = std::vector<IndexItem>{SearchIndex{2, 3}};
  ASSERT_TRUE(std::move(builder).build(s.batch).has_value());
  const auto ops = s.appended();
  ASSERT_EQ(ops.size(), 2u);
  const auto scheduled = scheduled_index_task(ops[0], ops[1]);
  EXPECT_EQ(scheduled.task.variant, v016::registry::schema::Task::kIndexDocument);
  EXPECT_EQ(scheduled.task.indexDocument.documentType, 1u);
}

TEST(IndexBuilder, SearchIndexItemsNeedADocument) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(0);
  const auto before = batch.ops().size();
  auto result = IndexBuilder::apply_item(batch, SearchIndex{1, 0}, 0, std::nullopt, true);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().to_string().find("store.unexpected-error"), std::string::npos);
  EXPECT_EQ(batch.ops().size(), before);
}

TEST(IndexBuilder, AGivenTimeFixesTheIndexingTaskAndItsId) {
  // 1632280001 is one second past the epoch of the ids: 1000 ms << 21, node 1.
  struct Case {
    uint64_t at;
    uint64_t id;
  } cases[] = {{1632280001, (uint64_t{1000} << 21) | 1}, {1632279999, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    Selected s;
    ASSERT_TRUE(schedule_indexing_task(s.batch, 0, true, c.at).has_value());
    const auto ops = s.appended();
    ASSERT_EQ(ops.size(), 2u);
    const auto scheduled = scheduled_index_task(ops[0], ops[1]);
    EXPECT_EQ(scheduled.id, c.id);
    EXPECT_EQ(scheduled.due, c.at);
    EXPECT_EQ(static_cast<uint64_t>(scheduled.task.indexDocument.status.pending.createdAt), c.at);
  }
}

TEST(IndexBuilder, NotificationIdsAreTimeOrderedWithTheNode) {
  set_share_notification_node(3);
  const uint64_t a = share_notification_id();
  const uint64_t b = share_notification_id();
  set_share_notification_node(1);
  EXPECT_EQ(a & 0x1FF, 3u);
  EXPECT_NE(a, b);
  EXPECT_GE(b >> 21, a >> 21);
  EXPECT_GT(a >> 21, uint64_t{100'000'000'000});  // years after the epoch of the ids
}

}  // namespace
}  // namespace v016::common::storage::index
