#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v1/store/value_key.h"
#include "v1/store/write_plan.h"

namespace v1::store {
namespace {

BatchChunk chunk_of(const WriteBatch& b) {
  BatchChunk c;
  c.ops = b.ops();
  return c;
}

MergeFn keep_merge() {
  return [](std::optional<ByteView>, const AssignedIds&) -> Result<MergeResult> { return MergeResult::keep(); };
}

TEST(MysqlPlan, SetsNeedNoReads) {
  WriteBatch b;
  b.with_account_id(1).with_collection(1).with_document(1);
  b.set(Property{1}, {1});
  AssignedIds ids;
  Bytes buf;
  auto plan = mysql::plan_reads(chunk_of(b), ids, buf, false);
  EXPECT_TRUE(plan.entries.empty());
  EXPECT_FALSE(plan.needs_reads());
  postgres::WriterState state;
  EXPECT_EQ(postgres::plan_reads(state, chunk_of(b), ids, buf, 0), 0u);
  EXPECT_TRUE(state.slots.empty());
}

TEST(MysqlPlan, TwoMergesOfOneKeyMerge) {
  WriteBatch b;
  b.with_account_id(1).with_collection(1).with_document(1);
  b.push_value(Property{1}, OpMerge{keep_merge()}, 0);
  b.push_value(Property{2}, OpMerge{keep_merge()}, 0);
  b.push_value(Property{1}, OpMerge{keep_merge()}, 0);
  AssignedIds ids;
  Bytes buf;
  auto plan = mysql::plan_reads(chunk_of(b), ids, buf, false);
  ASSERT_EQ(plan.entries.size(), 2u);
  EXPECT_TRUE(plan.entries[0].must_read);
  EXPECT_EQ(plan.entries[0].position, 5u);  // the later merge
  EXPECT_EQ(plan.entries[0].subspace, 'p');
  Bytes expected{'p'};
  ValueKey::serialize(Property{1}, expected, 1, 1, 1, false);
  EXPECT_TRUE(std::ranges::equal(plan.key(plan.entries[0]), expected));
  postgres::WriterState state;
  EXPECT_EQ(postgres::plan_reads(state, chunk_of(b), ids, buf, 0), 0u);
  EXPECT_EQ(state.slots.size(), 2u);
}

struct SkipCase {
  const char* name;
  int follow;  // 0 Set of the key, 1 Merge of the key, 2 selector first, 3 subspace 'b'
  bool needs_read;
};

TEST(MysqlPlan, SkipRuleForAbsentAssertionsOnNewDocuments) {
  const SkipCase cases[] = {{"set", 0, false}, {"merge", 1, true}, {"selector", 2, true}, {"registry", 3, true}};
  for (const auto& c : cases) {
    WriteBatch b;
    b.with_account_id(1).with_collection(1);
    b.with_new_documents();
    const ValueClass cls = c.follow == 3 ? ValueClass(RegistryClass{RegistryPresence{1, 1}}) : ValueClass(Property{1});
    b.assert_value(cls, AssertValue::absent());
    if (c.follow == 2) b.with_document(5);
    if (c.follow == 1) {
      b.push_value(cls, OpMerge{keep_merge()}, 0);
    } else {
      b.set(cls, {1});
    }
    AssignedIds ids;
    ids.assign_range(0, 1, 40);
    Bytes buf;
    auto plan = mysql::plan_reads(chunk_of(b), ids, buf, false);
    EXPECT_EQ(plan.needs_reads(), c.needs_read) << c.name;
    auto forbidden = mysql::plan_reads(chunk_of(b), ids, buf, true);
    EXPECT_TRUE(forbidden.needs_reads()) << c.name;
  }
}

TEST(PostgresPlan, DeferredToTheSecondPass) {
  WriteBatch b;
  b.with_account_id(1).with_collection(1);
  b.with_new_documents();
  b.push_value(Property{1}, OpMerge{keep_merge()}, 0);       // depends on the document: deferred
  b.push_value(QuotaUsed{}, OpMerge{keep_merge()}, 0);       // independent: planned now
  b.assert_value(Property{2}, AssertValue::absent());        // covered by the skip rule
  b.set(Property{2}, {1});
  AssignedIds ids;
  Bytes buf;
  postgres::WriterState state;
  EXPECT_EQ(postgres::plan_reads(state, chunk_of(b), ids, buf, 0), 1u);
  EXPECT_EQ(state.slots.size(), 1u);
  EXPECT_EQ(state.skip_list.size(), 1u);

  ids.assign_range(0, 1, 77);
  EXPECT_EQ(postgres::plan_reads(state, chunk_of(b), ids, buf, 2), 0u);
  ASSERT_EQ(state.slots.size(), 2u);
  Bytes expected{'p'};
  ValueKey::serialize(Property{1}, expected, 1, 1, 77, false);
  EXPECT_EQ(state.planned_keys[1], expected);

  postgres::WriterState no_skip;
  EXPECT_EQ(postgres::plan_reads(no_skip, chunk_of(b), ids, buf, 1), 2u);
}

TEST(PostgresPlan, CurrentValue) {
  using namespace postgres;
  std::vector<ReadSlot> slots{ReadAbsent{}, ReadRow{{int64_t{1}, Bytes{9}}}, EarlierWrite{0}, EarlierWrite{5},
                              ReadPending{}, ReadRow{{std::monostate{}}}};
  const std::vector<std::optional<Bytes>> written{Bytes{4}};
  EXPECT_EQ(*current_value(slots, 0, written), std::nullopt);
  EXPECT_EQ(*current_value(slots, 1, written), Bytes{9});
  EXPECT_EQ(*current_value(slots, 2, written), Bytes{4});
  EXPECT_EQ(*current_value(slots, 3, written), std::nullopt);
  auto pending = current_value(slots, 4, written);
  ASSERT_FALSE(pending);
  EXPECT_EQ(testing::event_name(pending.error()), "store.unexpected-error");
  EXPECT_EQ(testing::context_keys(pending.error()), (std::vector<std::string>{"details", "causedBy"}));
  EXPECT_EQ(testing::text_of(pending.error(), trc::Key::Details), "Merge or assert key was not read");
  EXPECT_EQ(testing::event_name(current_value(slots, 5, written).error()), "store.postgresql-error");
}

TEST(PostgresPlan, KeyStatementGrouping) {
  using namespace postgres;
  auto run = [](std::size_t n, bool interleave = false) {
    std::vector<Statement> statements;
    Bytes params;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    KindTable kinds;
    for (std::size_t i = 0; i < n; ++i) {
      if (interleave && i == 10) push_key_statement(statements, params, ranges, kinds, 'q', Bytes{'q', 1});
      push_key_statement(statements, params, ranges, kinds, 'p', Bytes{'p', static_cast<uint8_t>(i)});
    }
    std::vector<std::pair<bool, std::size_t>> shape;  // (multi, keys)
    for (const auto& s : statements) shape.emplace_back(s.multi, s.multi ? s.end - s.begin : 1);
    return shape;
  };
  EXPECT_EQ(run(15), (std::vector<std::pair<bool, std::size_t>>(15, {false, 1})));
  EXPECT_EQ(run(16), (std::vector<std::pair<bool, std::size_t>>{{true, 16}}));
  auto s1015 = run(1015);
  ASSERT_EQ(s1015.size(), 16u);
  EXPECT_EQ(s1015[0], (std::pair<bool, std::size_t>{true, 1000}));
  auto s1016 = run(1016);
  EXPECT_EQ(s1016, (std::vector<std::pair<bool, std::size_t>>{{true, 1000}, {true, 16}}));
  auto mixed = run(20, true);  // 10 p, 1 q, then 10 p: the count starts again
  EXPECT_EQ(mixed.size(), 21u);

  std::vector<Statement> statements;
  Bytes params;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  KindTable kinds;
  push_key_statement(statements, params, ranges, kinds, 'p', Bytes{'p', 7, 8});
  EXPECT_EQ(params, (Bytes{7, 8}));
  EXPECT_EQ(kinds, (KindTable{{'p', 4}}));
}

TEST(MysqlPlan, IndexKey) {
  EXPECT_EQ(mysql::serialize_index_key(1, 2, 3, Bytes{'a'}, 4), (Bytes{0, 0, 0, 1, 2, 3, 'a', 0, 0, 0, 4}));
  EXPECT_EQ(mysql::serialize_index_key(1, 2, 3, Bytes{}, 4, true).front(), 'i');
}

TEST(QuotaEvent, Contents) {
  Error e = quota_exceeded(12, 10, false, 0, 5);
  EXPECT_EQ(testing::event_name(e), "limit.quota");
  EXPECT_EQ(testing::context_keys(e), (std::vector<std::string>{"limit", "size", "accountId", "objectType"}));
  EXPECT_EQ(testing::uint_of(e, trc::Key::Limit), 10u);
  EXPECT_EQ(testing::uint_of(e, trc::Key::Size), 12u);
  EXPECT_EQ(testing::uint_of(e, trc::Key::AccountId), 5u);
  EXPECT_EQ(testing::text_of(e, trc::Key::ObjectType), "maxEmails");
  Error none = quota_exceeded(-3, -1, true, 3, 5);
  EXPECT_EQ(testing::context_keys(none), (std::vector<std::string>{"limit", "size"}));
  EXPECT_EQ(testing::uint_of(none, trc::Key::Size), 0u);
  EXPECT_EQ(testing::context_keys(quota_exceeded(1, 1, false, 65535, 5)),
            (std::vector<std::string>{"limit", "size", "accountId"}));
  EXPECT_EQ(storage_quota_name(18), "maxDiskQuota");
}

}  // namespace
}  // namespace v1::store
