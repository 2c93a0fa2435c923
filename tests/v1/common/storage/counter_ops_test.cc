#include "v1/common/storage/counter_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace v1::common::storage {
namespace {

using namespace v1::store;

TEST(CounterOps, TenAddsFoldIntoOneEntry) {
  WriteBatch batch;
  batch.with_account_id(7);
  for (int i = 0; i < 10; ++i) add(batch, UsageByKind{3}, 1);
  ASSERT_EQ(batch.pending().size(), 1u);
  EXPECT_EQ(batch.pending()[0].key, CounterKey::account(7, 3));
  EXPECT_EQ(batch.pending()[0].delta, 10);
  EXPECT_FALSE(batch.pending()[0].clear);
}

TEST(CounterOps, AccountCountersAreKeptPerSelectedAccount) {
  WriteBatch batch;
  batch.with_account_id(7);
  add(batch, QuotaUsed{}, 5);
  batch.with_account_id(8);
  add(batch, QuotaUsed{}, 5);
  add(batch, TenantQuotaUsed{2}, 1);
  ASSERT_EQ(batch.pending().size(), 3u);
  EXPECT_EQ(batch.pending()[0].key, CounterKey::account(7));
  EXPECT_EQ(batch.pending()[1].key, CounterKey::account(8));
  EXPECT_EQ(batch.pending()[2].key, CounterKey::tenant(2));
}

TEST(CounterOps, SumsSaturate) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  WriteBatch batch;
  add(batch, TenantQuotaUsed{1}, kMax);
  add(batch, TenantQuotaUsed{1}, 1);
  add(batch, TenantQuotaUsed{2}, kMin);
  add(batch, TenantQuotaUsed{2}, -1);
  EXPECT_EQ(batch.pending()[0].delta, kMax);
  EXPECT_EQ(batch.pending()[1].delta, kMin);
}

// The operations the batch writes for its pending counters.
std::vector<std::string> emitted(WriteBatch& batch) {
  batch.emit_pending();
  std::vector<std::string> out;
  for (const Operation& op : batch.ops()) {
    const auto* v = std::get_if<OpValue>(&op);
    if (!v) continue;
    if (std::holds_alternative<OpClear>(v->op)) out.push_back("clear");
    if (const auto* a = std::get_if<OpAdd>(&v->op)) out.push_back("add " + std::to_string(a->delta));
    if (std::holds_alternative<OpSet>(v->op)) out.push_back("set");
  }
  return out;
}

TEST(CounterOps, ClearAddAndSetCombine) {
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {{"add 5", "add -2"}, {"add 3"}},
      {{"add 5", "clear"}, {"clear"}},
      {{"clear", "add 5"}, {"clear", "add 5"}},
      {{"add 5", "set"}, {"set"}},
      {{"clear", "clear"}, {"clear"}},
  };
  for (const Case& c : cases) {
    WriteBatch batch;
    for (const std::string& step : c.steps) {
      if (step == "clear") clear(batch, TenantQuotaUsed{4});
      else if (step == "set") batch.set(TenantQuotaUsed{4}, {1});
      else add(batch, TenantQuotaUsed{4}, std::stoll(step.substr(4)));
    }
    EXPECT_EQ(emitted(batch), c.ops) << c.steps.front() << ", " << c.steps.back();
  }
}

TEST(CounterOps, OtherClassesAreWrittenAtOnce) {
  WriteBatch batch;
  add(batch, CollectionCounter{}, 4);
  clear(batch, Property{9});
  EXPECT_TRUE(batch.pending().empty());
  ASSERT_EQ(batch.ops().size(), 2u);
  EXPECT_EQ(std::get<OpAdd>(std::get<OpValue>(batch.ops()[0]).op).delta, 4);
  EXPECT_EQ(batch.op_count(), 2u);
}

}  // namespace
}  // namespace v1::common::storage

namespace v1::common::storage {
namespace {

using namespace v1::store;

TEST(CounterOps, FoldedChangesAreCountedOnce) {
  struct Case {
    const char* name;
    std::function<void(WriteBatch&)> run;
    std::size_t ops;
    std::size_t bytes;
  };
  const Case cases[] = {
      // UsageByKind keys are 6 bytes; an add counts 8 more.
      {"ten adds", [](WriteBatch& b) { for (int i = 0; i < 10; ++i) add(b, UsageByKind{3}, 1); }, 1, 14},
      {"two clears", [](WriteBatch& b) { clear(b, UsageByKind{3}); clear(b, UsageByKind{3}); }, 1, 6},
      {"clear then add", [](WriteBatch& b) { clear(b, UsageByKind{3}); add(b, UsageByKind{3}, 5); }, 2, 20},
      {"add back to zero and again", [](WriteBatch& b) { add(b, QuotaUsed{}, 5); add(b, QuotaUsed{}, -5); add(b, QuotaUsed{}, 1); }, 2, 26},
  };
  for (const Case& c : cases) {
    WriteBatch batch;
    batch.with_account_id(7);
    c.run(batch);
    EXPECT_EQ(batch.op_count(), c.ops) << c.name;
    EXPECT_EQ(batch.bytes(), c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace v1::common::storage
