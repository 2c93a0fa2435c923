#include "v1/common/storage/index_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/hex.h"
#include "v1/common/storage/change_id.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/share_notification.h"
#include "v1/store/store.h"
#include "v1/store/value_key.h"

namespace v1::common::storage {
namespace {

using namespace v1::store;
using support::hex;

std::string hex_text(ByteView b) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t c : b) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The batch's operations after the first `from`, selectors left out, in a
// short text form.
std::vector<std::string> describe(const WriteBatch& batch, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < batch.ops().size(); ++i) {
    const Operation& op = batch.ops()[i];
    if (const auto* x = std::get_if<OpIndex>(&op)) {
      out.push_back(std::string(x->set ? "index+ " : "index- ") + std::to_string(x->field) + " " + hex_text(x->value));
      continue;
    }
    const auto* v = std::get_if<OpValue>(&op);
    if (!v) continue;
    const ValueClass& cls = v->value_class;
    std::string what;
    if (const auto* g = cls.get_if<AccessGrant>()) {
      what = "acl " + std::to_string(g->grantee);
    } else if (const auto* n = cls.get_if<ShareNotification>()) {
      const Bytes* bytes = nullptr;
      if (const auto* s = std::get_if<OpSet>(&v->op)) bytes = &s->bytes;
      if (const auto* p = std::get_if<OpSetPatched>(&v->op)) bytes = &p->bytes;
      auto record = ShareNotificationRecord::decode(*bytes);
      out.push_back("notify " + std::to_string(n->account_id) + " " + std::to_string(record->rights_before) + "->" +
                    std::to_string(record->rights_after));
      continue;
    } else if (const auto* t = cls.get_if<TaskQueueClass>()) {
      what = t->form == TaskQueueClass::Form::Task ? "task" : "task-due";
    } else if (const auto* s = cls.get_if<SearchClass>()) {
      if (const auto* m = std::get_if<SearchMarkerA>(s)) {
        what = "search-pending " + std::to_string(int(m->index)) + "/" + std::to_string(m->account_id);
      } else {
        const auto& d = std::get<SearchDocument>(*s);
        what = "search-task " + std::to_string(int(d.index)) + "/" + std::to_string(d.account_id);
      }
    } else {
      Bytes key;
      ValueKey::serialize(cls, key, 0, 0, 0, true);
      what = hex_text(key);
    }
    if (const auto* s = std::get_if<OpSet>(&v->op)) {
      out.push_back("set " + what + (s->bytes.empty() || cls.get_if<TaskQueueClass>() ? "" : " " + hex_text(s->bytes)));
    } else if (std::holds_alternative<OpClear>(v->op)) {
      out.push_back("clear " + what);
    } else {
      out.push_back("other " + what);
    }
  }
  return out;
}

using Ops = std::vector<std::string>;

// A batch on document 5 of account 1 in `collection`.
WriteBatch document_batch(uint8_t collection = 2) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(collection).with_document(5);
  return batch;
}

TEST(IndexBuilder, EmptyIndexValuesAddNothing) {
  const Bytes empty;
  const IndexValue empties[] = {IndexValue::none(), IndexValue::bytes({}), IndexValue::slice(empty)};
  for (const IndexValue& v : empties) {
    WriteBatch batch = document_batch();
    const std::size_t before = batch.ops().size();
    for (bool set : {true, false}) IndexBuilder::apply_item(batch, item::Index{3, v}, kNobody, {}, set);
    for (bool set : {true, false}) IndexBuilder::apply_item(batch, item::Value{IndexValue::none(), Property{4}}, kNobody, {}, set);
    IndexBuilder::merge_item(batch, item::Index{3, v}, item::Index{3, IndexValue::bytes({})}, kNobody, {});
    EXPECT_EQ(batch.ops().size(), before);
    EXPECT_EQ(batch.op_count(), 0u);
    EXPECT_EQ(batch.bytes(), 0u);
  }
}

TEST(IndexBuilder, IndexEntries) {
  WriteBatch batch = document_batch();
  IndexBuilder::apply_item(batch, item::Index{3, IndexValue::u32(0)}, kNobody, {}, true);
  IndexBuilder::apply_item(batch, item::Index{3, IndexValue::u64(0x0102030405060708)}, kNobody, {}, false);
  IndexBuilder::merge_item(batch, item::Index{3, IndexValue::bytes({'a'})}, item::Index{3, IndexValue::bytes({'b'})},
                           kNobody, {});
  IndexBuilder::merge_item(batch, item::Index{3, IndexValue::none()}, item::Index{3, IndexValue::bytes({'b'})},
                           kNobody, {});
  EXPECT_EQ(describe(batch),
            (Ops{"index+ 3 00000000", "index- 3 0102030405060708", "index- 3 61", "index+ 3 62", "index+ 3 62"}));
  EXPECT_EQ(batch.bytes(), 4 + 8 + 1 + 1 + 1 + 5 * 12u);
}

TEST(IndexBuilder, Values) {
  const Bytes same{'x', 'y'};
  struct Case {
    const char* name;
    std::function<void(WriteBatch&)> run;
    Ops ops;
  };
  const Case cases[] = {
      {"apply set", [](WriteBatch& b) { IndexBuilder::apply_item(b, item::Value{IndexValue::u32(7), Property{4}}, 0, {}, true); },
       {"set 7000000000000400000000 00000007"}},
      {"apply remove", [](WriteBatch& b) { IndexBuilder::apply_item(b, item::Value{IndexValue::u32(7), Property{4}}, 0, {}, false); },
       {"clear 7000000000000400000000"}},
      {"raw empty", [](WriteBatch& b) { IndexBuilder::apply_item(b, item::RawValue{{}, Property{4}}, 0, {}, true); },
       {"set 7000000000000400000000"}},
      {"merge byte-equal", [&](WriteBatch& b) {
         IndexBuilder::merge_item(b, item::Value{IndexValue::bytes(same), Property{4}},
                                  item::Value{IndexValue::slice(same), Property{4}}, 0, {});
       }, {}},
      {"merge to none", [&](WriteBatch& b) {
         IndexBuilder::merge_item(b, item::Value{IndexValue::bytes(same), Property{4}},
                                  item::Value{IndexValue::none(), Property{4}}, 0, {});
       }, {"clear 7000000000000400000000"}},
      {"merge class change", [&](WriteBatch& b) {
         IndexBuilder::merge_item(b, item::Value{IndexValue::bytes(same), Property{4}},
                                  item::Value{IndexValue::none(), Property{6}}, 0, {});
       }, {"clear 7000000000000400000000", "set 7000000000000600000000"}},
      {"merge empty to none", [&](WriteBatch& b) {
         IndexBuilder::merge_item(b, item::Value{IndexValue::bytes({}), Property{4}},
                                  item::Value{IndexValue::none(), Property{4}}, 0, {});
       }, {"clear 7000000000000400000000"}},
      {"raw class change", [&](WriteBatch& b) {
         IndexBuilder::merge_item(b, item::RawValue{same, Property{4}}, item::RawValue{{1}, Property{6}}, 0, {});
       }, {"clear 7000000000000400000000", "set 7000000000000600000000 01"}},
  };
  for (const Case& c : cases) {
    WriteBatch batch;
    batch.with_account_id(0).with_collection(2).with_document(0);
    c.run(batch);
    EXPECT_EQ(describe(batch), c.ops) << c.name;
  }
}

TEST(IndexBuilder, ValueSetDropsThePendingCounterChange) {
  WriteBatch batch = document_batch();
  IndexBuilder::apply_item(batch, item::Quota{100}, kNobody, {}, true);
  IndexBuilder::apply_item(batch, item::Value{IndexValue::u64(5), QuotaUsed{}}, kNobody, {}, true);
  ASSERT_EQ(batch.pending().size(), 1u);
  EXPECT_EQ(batch.pending()[0].delta, 0);
}

TEST(IndexBuilder, TenCounterAddsFoldIntoOneEntry) {
  WriteBatch batch = document_batch();
  const std::size_t before = batch.ops().size();
  for (int i = 0; i < 10; ++i) IndexBuilder::apply_item(batch, item::Counter{3}, kNobody, {}, true);
  ASSERT_EQ(batch.pending().size(), 1u);
  EXPECT_EQ(batch.pending()[0].key, CounterKey::account(1, 3));
  EXPECT_EQ(batch.pending()[0].delta, 10);
  EXPECT_EQ(batch.ops().size(), before);
  EXPECT_EQ(batch.op_count(), 1u);
  EXPECT_EQ(batch.bytes(), 6 + 8u);
}

TEST(IndexBuilder, CountersAndQuota) {
  using Pending = std::vector<std::pair<CounterKey, int64_t>>;
  auto pending = [](const WriteBatch& b) {
    Pending out;
    for (const auto& p : b.pending()) out.emplace_back(p.key, p.delta);
    return out;
  };
  WriteBatch moved = document_batch();
  IndexBuilder::merge_item(moved, item::Counter{3}, item::Counter{4}, kNobody, {});
  EXPECT_EQ(pending(moved), (Pending{{CounterKey::account(1, 3), -1}, {CounterKey::account(1, 4), 1}}));

  WriteBatch unchanged = document_batch();
  IndexBuilder::update_items(unchanged, {item::Counter{3}}, {item::Counter{3}}, kNobody, {});
  EXPECT_TRUE(unchanged.pending().empty());

  WriteBatch quota = document_batch();
  IndexBuilder::merge_item(quota, item::Quota{100}, item::Quota{40}, kNobody, 9u);
  EXPECT_EQ(pending(quota), (Pending{{CounterKey::account(1), -60}, {CounterKey::tenant(9), -60}}));

  WriteBatch removed = document_batch();
  IndexBuilder::apply_item(removed, item::Quota{100}, kNobody, {}, false);
  IndexBuilder::apply_item(removed, item::Counter{2}, kNobody, {}, false);
  EXPECT_EQ(pending(removed), (Pending{{CounterKey::account(1), -100}, {CounterKey::account(1, 2), -1}}));
}

TEST(IndexBuilder, BlobLinks) {
  BlobHash a{};
  a[0] = 0xAA;
  BlobHash b{};
  b[0] = 0xBB;
  WriteBatch batch = document_batch();
  IndexBuilder::apply_item(batch, item::Blob{300, a}, kNobody, {}, true);
  IndexBuilder::merge_item(batch, item::Blob{300, a}, item::Blob{1, b}, kNobody, {});
  const auto ops = describe(batch);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].substr(0, 8), "set 6BAA");
  EXPECT_EQ(ops[0].substr(ops[0].size() - 5), " AC02");  // 300 as LEB128
  EXPECT_EQ(ops[1].substr(0, 10), "clear 6BAA");
  EXPECT_EQ(ops[2].substr(0, 8), "set 6BBB");
  const auto& first = std::get<OpValue>(batch.ops()[3]);
  EXPECT_EQ(first.value_class, ValueClass(BlobLink{a, BlobLink::Target::Document, 0}));
}

TEST(IndexBuilder, SearchIndexMarkersPerIndexAndAccount) {
  WriteBatch batch = document_batch();
  const std::size_t before = batch.ops().size();
  for (uint8_t index : {0, 0, 1, 0}) IndexBuilder::apply_item(batch, item::SearchIndex{index}, kNobody, {}, true);
  IndexBuilder::apply_item(batch, item::SearchIndex{0}, kNobody, {}, false);
  EXPECT_EQ(describe(batch, before),
            (Ops{"set search-pending 0/1", "set search-task 0/1 01", "set search-task 0/1 01",
                 "set search-pending 1/1", "set search-task 1/1 01", "set search-pending 0/1",
                 "set search-task 0/1 01", "set search-task 0/1 00"}));
  EXPECT_TRUE(batch.search_index_changes);
  const auto& task = std::get<SearchDocument>(*std::get<OpValue>(batch.ops().back()).value_class.get_if<SearchClass>());
  EXPECT_EQ(task.document_id, std::nullopt);  // the current document
  EXPECT_EQ(task.number & 0x1FF, node_id());
}

// The change-log values a batch writes.
std::vector<Bytes> log_values(WriteBatch& batch) {
  batch.serialize_changes();
  std::vector<Bytes> out;
  for (const Operation& op : batch.ops()) {
    if (const auto* l = std::get_if<OpLog>(&op)) out.push_back(std::get<Bytes>(l->value));
  }
  return out;
}

TEST(IndexBuilder, ChangeLogItemsFollowTheBatchLog) {
  struct Case {
    const char* name;
    std::function<void(WriteBatch&)> build;
    std::function<void(WriteBatch&)> same_as;
  };
  const auto id = [](uint32_t v) { return IdRef(DocumentRef::literal(v)); };
  const Case cases[] = {
      {"container insert", [](WriteBatch& b) { IndexBuilder::apply_item(b, item::LogContainer{2}, 0, {}, true); },
       [](WriteBatch& b) { b.log_insert_document(2); }},
      {"container delete", [](WriteBatch& b) { IndexBuilder::apply_item(b, item::LogContainer{2}, 0, {}, false); },
       [](WriteBatch& b) { b.log_delete_document(2); }},
      {"item insert", [&](WriteBatch& b) { IndexBuilder::apply_item(b, item::LogItem{2, id(4)}, 0, {}, true); },
       [&](WriteBatch& b) { b.log_insert(2, id(4)); }},
      {"item merge", [&](WriteBatch& b) { IndexBuilder::merge_item(b, item::LogItem{2, id(4)}, item::LogItem{2, id(6)}, 0, {}); },
       [&](WriteBatch& b) {
         b.log_delete(2, id(4));
         b.log_insert(2, id(6));
       }},
      {"property ids", [&](WriteBatch& b) {
         IndexBuilder::merge_item(b, item::LogContainerProperty{2, {id(1), id(2), id(3)}},
                                  item::LogContainerProperty{2, {id(3), id(4)}}, 0, {});
       },
       [&](WriteBatch& b) {
         for (uint32_t v : {1, 2, 4}) b.log_id(2, DocumentRef::literal(v));
       }},
      {"equal pairs", [&](WriteBatch& b) {
         IndexBuilder::update_items(b, {item::LogContainer{2}, item::LogItem{3, id(4)}, item::Quota{5}},
                                    {item::LogContainer{2}, item::LogItem{3, id(4)}, item::Quota{5}}, 0, {});
       },
       [&](WriteBatch& b) {
         b.log_update_document(2);
         b.log_update(3, id(4));
       }},
  };
  for (const Case& c : cases) {
    WriteBatch built = document_batch();
    c.build(built);
    WriteBatch expected = document_batch();
    c.same_as(expected);
    const auto values = log_values(built);
    EXPECT_FALSE(values.empty()) << c.name;
    EXPECT_EQ(values, log_values(expected)) << c.name;
  }
  WriteBatch no_document;
  no_document.with_account_id(1);
  IndexBuilder::apply_item(no_document, item::LogContainer{2}, 0, {}, true);
  IndexBuilder::apply_item(no_document, item::LogItem{2, id(4)}, 0, {}, true);
  EXPECT_TRUE(log_values(no_document).empty());
}

TEST(IndexBuilder, AclChanges) {
  using Grants = std::vector<Grant>;
  const Grants a7{{7, 2}};
  const Grants a7b3{{7, 2}, {3, 3}};
  struct Case {
    const char* name;
    uint8_t collection;
    std::optional<Grants> current;  // none: apply `changed`
    Grants changed;
    bool set;
    Ops ops;
  };
  const Case cases[] = {
      {"grant added on a calendar", 8, a7, a7b3, true, {"set acl 3 0000000000000003", "notify 3 0->3"}},
      {"grant revoked on a calendar", 8, a7b3, a7, true, {"clear acl 3", "set task", "set task-due", "notify 3 3->0"}},
      {"grant revoked elsewhere", 2, a7b3, a7, true, {"clear acl 3", "notify 3 3->0"}},
      {"rights changed", 8, a7, Grants{{5, 2}}, true, {"set acl 2 0000000000000005", "notify 2 7->5"}},
      {"first grants", 8, Grants{}, a7b3, true,
       {"set acl 2 0000000000000007", "notify 2 0->7", "set acl 3 0000000000000003", "notify 3 0->3"}},
      {"every grant revoked", 10, a7b3, Grants{}, true,
       {"clear acl 2", "set task", "set task-due", "notify 2 7->0", "clear acl 3", "notify 3 3->0"}},
      {"both empty", 8, Grants{}, Grants{}, true, {}},
      {"object removed", 8, std::nullopt, a7, false, {"clear acl 2", "notify 2 7->0"}},
      {"object created", 8, std::nullopt, a7b3, true,
       {"set acl 2 0000000000000007", "notify 2 0->7", "set acl 3 0000000000000003", "notify 3 0->3"}},
  };
  for (const Case& c : cases) {
    WriteBatch batch = document_batch(c.collection);
    const std::size_t before = batch.ops().size();
    if (c.current) {
      IndexBuilder::merge_item(batch, item::Acl{*c.current}, item::Acl{c.changed}, 42, {});
    } else {
      IndexBuilder::apply_item(batch, item::Acl{c.changed}, 42, {}, c.set);
    }
    EXPECT_EQ(describe(batch, before), c.ops) << c.name;
  }
}

TEST(IndexBuilder, AclNotificationRecordsAndMarks) {
  WriteBatch batch = document_batch(8);
  IndexBuilder::merge_item(batch, item::Acl{{{7, 2}}}, item::Acl{{{3, 2}}}, 42, {});
  const auto& op = std::get<OpValue>(batch.ops().back());
  const auto record = ShareNotificationRecord::decode(std::get<OpSet>(op.op).bytes);
  ShareNotificationRecord expected{1, DocumentRef::literal(5), 8, 42, 7, 3, {}};
  EXPECT_EQ(record, expected);
  const uint64_t change_id = op.value_class.get_if<ShareNotification>()->change_id;
  ASSERT_EQ(batch.share_notification_marks().size(), 1u);
  EXPECT_EQ(batch.share_notification_marks()[0], (std::pair<uint32_t, uint64_t>{2, change_id}));

  WriteBatch unselected;
  IndexBuilder::apply_item(unselected, item::Acl{{{1, 2}}}, kNobody, {}, true);
  const auto& bare = std::get<OpValue>(unselected.ops().back());
  EXPECT_EQ(std::get<OpSet>(bare.op).bytes,
            hex("00000000 00000000 0F FFFFFFFF 0000000000000000 0000000000000001"));
}

TEST(IndexBuilder, AclChangeOnAnAssignedDocument) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(8);
  const uint32_t slot = batch.with_new_documents();
  const std::size_t before = batch.ops().size();
  IndexBuilder::merge_item(batch, item::Acl{{{7, 2}, {3, 3}}}, item::Acl{{{7, 2}}}, 42, {});
  EXPECT_EQ(describe(batch, before), (Ops{"clear acl 3", "notify 3 3->0"}));
  const auto& patched = std::get<OpSetPatched>(std::get<OpValue>(batch.ops().back()).op);
  AssignedIds ids;
  ids.assign_range(slot, 1, 77);
  Bytes bytes = patched.bytes;
  ids.resolve_placeholders(patched.patches, bytes);
  EXPECT_EQ(ShareNotificationRecord::decode(bytes)->document, DocumentRef::literal(77));
}

TEST(IndexBuilder, RevokeCleanupTask) {
  WriteBatch batch = document_batch(8);
  IndexBuilder::schedule_share_revoke_cleanup(batch, 1, SharedObjectType::Calendar, 5);
  ASSERT_EQ(batch.ops().size(), 5u);
  const auto& record = std::get<OpValue>(batch.ops()[3]);
  const auto& due = std::get<OpValue>(batch.ops()[4]);
  const auto* task = record.value_class.get_if<TaskQueueClass>();
  const auto* due_key = due.value_class.get_if<TaskQueueClass>();
  ASSERT_TRUE(task && due_key);
  const Bytes& stored = std::get<OpSet>(record.op).bytes;
  ASSERT_EQ(stored.size(), 30u);
  uint64_t created = 0;
  for (int i = 7; i >= 0; --i) created = created << 8 | stored[14 + i];
  EXPECT_EQ(task->id.id, share_revoke_task_id(1, SharedObjectType::Calendar, 5, created));
  EXPECT_EQ(due_key->kind, 15);
  EXPECT_EQ(due_key->due, created / 300 * 300 + 600);
  EXPECT_EQ(batch.task_kinds, 1u << 15);
}

TEST(IndexBuilderDeathTest, ProgrammingErrorsEndTheProcess) {
  const std::function<void()> cases[] = {
      [] {
        WriteBatch batch;
        IndexBuilder::apply_item(batch, item::SearchIndex{0}, kNobody, {}, true);
      },
      [] {
        WriteBatch batch;
        IndexBuilder::merge_item(batch, item::SearchIndex{0}, item::SearchIndex{1}, kNobody, {});
      },
      [] {
        WriteBatch batch = document_batch();
        IndexBuilder::merge_item(batch, item::Quota{1}, item::Counter{1}, kNobody, {});
      },
      [] {
        WriteBatch batch = document_batch();
        IndexBuilder::merge_item(batch, item::LogContainer{1}, item::LogContainer{2}, kNobody, {});
      },
  };
  for (const auto& run : cases) EXPECT_DEATH(run(), "internal error: entered unreachable code");
}

// Every row of one subspace of a store.
std::map<Bytes, Bytes> rows(const Store& store, uint8_t subspace) {
  std::map<Bytes, Bytes> out;
  IterateParams p;
  p.subspace = subspace;
  p.begin = {0x00};
  p.end = Bytes(64, 0xFF);
  auto scanned = store.iterate(p, [&](ByteView k, ByteView v) -> Result<bool> {
    out.emplace(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
    return true;
  });
  EXPECT_TRUE(scanned);
  return out;
}

TEST(IndexBuilder, NewDocumentCommitsWithItsAssignedId) {
  Store store(EphemeralStore::create());
  WriteBatch batch;
  batch.with_account_id(1).with_collection(8);
  const uint32_t slot = batch.with_new_documents();
  IndexBuilder::apply_item(batch, item::Acl{{{7, 2}}}, 42, {}, true);
  IndexBuilder::apply_item(batch, item::SearchIndex{1}, 42, {}, true);
  IndexBuilder::apply_item(batch, item::Quota{100}, 42, {}, true);
  auto ids = store.commit(batch);
  ASSERT_TRUE(ids) << ids.error().to_string();
  const uint32_t id = ids->id_at(slot);
  Bytes id_bytes;
  for (int shift = 24; shift >= 0; shift -= 8) id_bytes.push_back(uint8_t(id >> shift));

  const auto grants = rows(store, 'a');
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants.begin()->first, support::concat(hex("00000002 00000001 08"), id_bytes));
  EXPECT_EQ(grants.begin()->second, hex("0000000000000007"));

  const auto notifications = rows(store, 'l');
  ASSERT_EQ(notifications.size(), 1u);
  const auto record = ShareNotificationRecord::decode(notifications.begin()->second);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->document, DocumentRef::literal(id));
  EXPECT_EQ(record->rights_after, 7u);

  const auto search = rows(store, 'y');
  ASSERT_EQ(search.size(), 2u);
  EXPECT_EQ(search.begin()->first.size(), 17u);
  EXPECT_EQ(Bytes(search.begin()->first.begin() + 5, search.begin()->first.begin() + 9), id_bytes);
  EXPECT_EQ(search.begin()->second, Bytes{1});
  EXPECT_EQ(std::prev(search.end())->first, hex("FF 01 00000001 00"));
}

}  // namespace
}  // namespace v1::common::storage
