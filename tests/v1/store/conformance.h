// The behaviour every version 1 store back end shares: point reads, order
// and bounds of range scans, limits, counters, half-open range deletes,
// assertions, change ids, id assignment and chunked commits.
//
// A back end's test file instantiates the suite with a factory type that has
// `v1::store::Store make()` (and may hold state such as a temporary
// directory, which lives as long as the fixture):
//
//   struct SqliteFactory { tw::testing::TempDir dir; v1::store::Store make(); };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);
//
// Include this header from exactly one test file per test binary.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "error_helpers.h"
#include "support/services.h"
#include "v1/store/log_key.h"
#include "v1/store/store.h"

namespace v1::store::testing {

template <class Factory>
class StoreConformance : public ::testing::Test {
 protected:
  Factory factory;
  Store store = factory.make();

  // A factory of a service-backed store may tell that its service is
  // missing: the test fails under CI and is skipped elsewhere.
  void SetUp() override {
    if constexpr (requires(const Factory& f) { f.missing_service(); }) {
      if (auto why = factory.missing_service()) {
        if (tw::testing::in_ci()) FAIL() << *why;
        GTEST_SKIP() << *why;
      }
    }
  }

  Result<AssignedIds> commit(WriteBatch& b) { return store.commit(b); }

  void put_raw(uint8_t subspace, Bytes key, Bytes value) {
    WriteBatch b;
    b.set(Raw{std::move(key), subspace}, std::move(value));
    ASSERT_TRUE(commit(b));
  }

  static IterateParams range(uint8_t subspace, Bytes begin, Bytes end) {
    IterateParams p;
    p.subspace = subspace;
    p.begin = std::move(begin);
    p.end = std::move(end);
    return p;
  }

  std::vector<Bytes> scan(IterateParams p) {
    std::vector<Bytes> keys;
    auto r = store.iterate(p, [&](ByteView k, ByteView) -> Result<bool> {
      keys.emplace_back(k.begin(), k.end());
      return true;
    });
    EXPECT_TRUE(r);
    return keys;
  }

  std::optional<Bytes> raw(uint8_t subspace, Bytes key) {
    auto r = store.get_value<Bytes>(RawKey{std::move(key), subspace},
                                    [](ByteView, ByteView v) -> Result<Bytes> { return Bytes(v.begin(), v.end()); });
    EXPECT_TRUE(r);
    return r ? *r : std::nullopt;
  }

  int64_t counter(ValueClass cls, uint32_t account = 0, uint8_t collection = 0, uint32_t document = 0) {
    auto r = store.get_counter(ValueKey{account, collection, document, std::move(cls)});
    EXPECT_TRUE(r);
    return r ? *r : 0;
  }
};

TYPED_TEST_SUITE_P(StoreConformance);

TYPED_TEST_P(StoreConformance, PointReadsAndExistence) {
  const ValueKey key{1, 2, 3, Property{4}};
  EXPECT_FALSE(*this->store.get_archive(key));
  EXPECT_FALSE(*this->store.exists(key));
  EXPECT_FALSE(this->raw('t', {1}));  // a subspace never written

  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document(3);
  b.set(Property{4}, *Archive::seal(Bytes{'h', 'i'}, 1024));
  b.set(Raw{{0x00}, 'u'}, Bytes{0, 0, 1, 0});
  ASSERT_TRUE(this->commit(b));

  auto archive = this->store.get_archive(key);
  ASSERT_TRUE(archive && *archive);
  EXPECT_EQ((*archive)->payload, (Bytes{'h', 'i'}));
  EXPECT_TRUE(*this->store.exists(key));
  EXPECT_EQ(**this->store.get_u32(RawKey{{0x00}, 'u'}), 256u);
}

TYPED_TEST_P(StoreConformance, DecoderErrorsEndWithTheDispatchLocation) {
  this->put_raw('u', {0x00}, {1, 2, 3});
  auto r = this->store.get_u32(RawKey{{0x00}, 'u'});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy", "causedBy"}));
}

TYPED_TEST_P(StoreConformance, ScansAreOrderedAndInclusive) {
  for (Bytes k : {Bytes{2}, Bytes{1, 0}, Bytes{1}, Bytes{0xFF}, Bytes{1, 0xFF, 0}, Bytes{3}}) {
    this->put_raw('t', k, {7});
  }
  IterateParams p = this->range('t', {1}, {2});
  EXPECT_EQ(this->scan(p), (std::vector<Bytes>{{1}, {1, 0}, {1, 0xFF, 0}, {2}}));
  p.ascending = false;
  EXPECT_EQ(this->scan(p), (std::vector<Bytes>{{2}, {1, 0xFF, 0}, {1, 0}, {1}}));
  p.ascending = true;
  p.limit = 2;
  EXPECT_EQ(this->scan(p), (std::vector<Bytes>{{1}, {1, 0}}));
  IterateParams all = this->range('t', {}, Bytes(8, 0xFF));
  EXPECT_EQ(this->scan(all).size(), 6u);

  // The callback stops the scan, or ends it with an error.
  int calls = 0;
  ASSERT_TRUE(this->store.iterate(all, [&](ByteView, ByteView) -> Result<bool> { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  auto failed = this->store.iterate(all, [&](ByteView, ByteView) -> Result<bool> {
    return std::unexpected(Error(trc::StoreEvent::DataCorruption));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "store.data-corruption");
}

TYPED_TEST_P(StoreConformance, RangeDeletesAreHalfOpen) {
  for (Bytes k : {Bytes{1}, Bytes{1, 5}, Bytes{2}, Bytes{3}}) this->put_raw('t', k, {});
  ASSERT_TRUE(this->store.delete_range(RawKey{{1}, 't'}, RawKey{{1}, 't'}));
  EXPECT_EQ(this->scan(this->range('t', {}, {0xFF})).size(), 4u);
  ASSERT_TRUE(this->store.delete_range(RawKey{{1}, 't'}, RawKey{{2}, 't'}));
  EXPECT_EQ(this->scan(this->range('t', {}, {0xFF})), (std::vector<Bytes>{{2}, {3}}));
  ASSERT_TRUE(this->store.delete_range(RawKey{{0}, 'w'}, RawKey{{9}, 'w'}));  // nothing there

  WriteBatch b;
  b.delete_range('t', {2}, {3});
  ASSERT_TRUE(this->commit(b));
  EXPECT_EQ(this->scan(this->range('t', {}, {0xFF})), (std::vector<Bytes>{{3}}));
}

TYPED_TEST_P(StoreConformance, Counters) {
  EXPECT_EQ(this->counter(QuotaUsed{}, 5), 0);
  WriteBatch b;
  b.with_account_id(5);
  b.counter(CounterKey::account(5)).delta = 10;
  b.counter(CounterKey::account(5, 2)).delta = 4;
  b.push_value(Raw{{0x07, 1}, 'n'}, OpAdd{5}, 8);
  b.push_value(Raw{{0x07, 1}, 'n'}, OpAdd{-7}, 8);
  ASSERT_TRUE(this->commit(b));
  EXPECT_EQ(this->counter(QuotaUsed{}, 5), 10);
  EXPECT_EQ(this->counter(UsageByKind{2}, 5), 4);
  // A negative delta on a stored counter (back ends differ on absent ones).
  WriteBatch down;
  down.with_account_id(5);
  down.counter(CounterKey::account(5, 2)).delta = -7;
  ASSERT_TRUE(this->commit(down));
  EXPECT_EQ(this->counter(UsageByKind{2}, 5), -3);
  EXPECT_EQ(this->counter(Raw{{0x07, 1}, 'n'}), -2);

  WriteBatch g;
  g.with_account_id(5);
  g.add_one(QuotaUsed{});
  auto ids = this->commit(g);
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->last_counter, 11);

}

TYPED_TEST_P(StoreConformance, CounterAddsSaturateAtThe64BitRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const ValueClass cls = Raw{{0x07, 9}, 'n'};
  WriteBatch up;
  up.push_value(cls, OpAdd{kMax}, 8);
  up.push_value(cls, OpAdd{5}, 8);
  up.push_value(cls, OpAddAndGet{1}, 8);
  auto ids = this->commit(up);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ(ids->last_counter, kMax);
  EXPECT_EQ(this->counter(cls), kMax);

  WriteBatch down;
  down.push_value(cls, OpAdd{kMin}, 8);  // kMax + kMin = -1
  down.push_value(cls, OpAdd{kMin}, 8);
  down.push_value(cls, OpAddAndGet{-1000}, 8);
  ids = this->commit(down);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ(ids->last_counter, kMin);
  EXPECT_EQ(this->counter(cls), kMin);

  // Still a counter: it moves back from the end it stopped at.
  WriteBatch back;
  back.push_value(cls, OpAddAndGet{3}, 8);
  ids = this->commit(back);
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->last_counter, kMin + 3);
}

TYPED_TEST_P(StoreConformance, Assertions) {
  const ValueClass cls = Property{1};
  WriteBatch first;
  first.with_account_id(1).with_collection(1).with_document(1);
  first.assert_value(cls, AssertValue::absent());
  first.set(cls, {1, 2, 3, 4});
  ASSERT_TRUE(this->commit(first));

  WriteBatch again;
  again.with_account_id(1).with_collection(1).with_document(1);
  again.assert_value(cls, AssertValue::absent());
  again.set(cls, {9});
  auto r = this->commit(again);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");

  WriteBatch match;
  match.with_account_id(1).with_collection(1).with_document(1);
  match.assert_value(cls, AssertValue::last_u32(0x01020304));
  match.set(cls, {5, 6, 7, 8});
  ASSERT_TRUE(this->commit(match));
  EXPECT_EQ(this->raw('p', ValueKey{1, 1, 1, cls}.serialize()), (Bytes{5, 6, 7, 8}));

  WriteBatch missing;
  missing.with_account_id(1).with_collection(1).with_document(2);
  missing.assert_value(cls, AssertValue::exists());
  EXPECT_FALSE(this->commit(missing));
}

TYPED_TEST_P(StoreConformance, FailedChunkIsUnwrittenEarlierChunksStay) {
  WriteBatch b;
  b.with_account_id(1).with_collection(1).with_document(1);
  b.set(Property{1}, {1});
  b.commit_point();
  b.with_document(2);
  b.set(Property{1}, {2});
  b.assert_value(Property{9}, AssertValue::exists());  // fails
  b.commit_point();
  b.with_document(3);
  b.set(Property{1}, {3});
  auto r = this->commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");
  EXPECT_TRUE(this->raw('p', ValueKey{1, 1, 1, Property{1}}.serialize()));
  EXPECT_FALSE(this->raw('p', ValueKey{1, 1, 2, Property{1}}.serialize()));
  EXPECT_FALSE(this->raw('p', ValueKey{1, 1, 3, Property{1}}.serialize()));
  EXPECT_TRUE(b.commit_points().empty());
}

TYPED_TEST_P(StoreConformance, ChangeIdsAndChangeLog) {
  WriteBatch b;
  b.with_account_id(4).with_collection(0).with_document(7);
  b.log_update_document(0);
  b.log_update_document(1);  // shares the change id of collection 0
  b.with_document(8);
  b.log_update_document(3);
  auto ids = this->commit(b);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->change_ids.size(), 2u);
  EXPECT_EQ(ids->change_ids[0], (ChangeIdEntry{4, 0, 1}));
  EXPECT_EQ(ids->change_ids[1], (ChangeIdEntry{4, 3, 1}));
  EXPECT_EQ(this->raw('l', LogKey{1, 4, 0, std::nullopt}.serialize()), (Bytes{0x02, 0x01, 0x07}));
  EXPECT_EQ(this->raw('l', LogKey{1, 4, 1, std::nullopt}.serialize()), (Bytes{0x02, 0x01, 0x07}));
  EXPECT_EQ(this->raw('l', LogKey{1, 4, 3, std::nullopt}.serialize()), (Bytes{0x02, 0x01, 0x08}));
  EXPECT_EQ(this->counter(AccountCounter{0}, 4), 1);

  WriteBatch next;
  next.with_account_id(4).with_document(9);
  next.log_update_document(0);
  auto ids2 = this->commit(next);
  ASSERT_TRUE(ids2);
  EXPECT_EQ(ids2->change_ids[0].change_id, 2u);
}

TYPED_TEST_P(StoreConformance, AssignedIdsResolvePlaceholders) {
  WriteBatch seed;
  seed.with_account_id(2).with_collection(9);
  seed.push_value(CollectionCounter{}, OpAdd{10}, 8);
  ASSERT_TRUE(this->commit(seed));

  WriteBatch b;
  b.with_account_id(2).with_collection(9);
  const uint32_t slot = b.with_new_documents(3);
  // The value names its own id and the chunk's change id.
  b.push_value(Property{1}, OpSetPatched{Bytes(12, 0), {Patch{0, slot + 2, 0, 0}, Patch{2, 0, 0, 4}}}, 12);
  b.log_insert_document(2);
  b.commit_point();
  b.with_document(100);
  b.log_id(2, DocumentRef::assigned(slot + 1));  // a later chunk names an earlier slot
  auto ids = this->commit(b);
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->ids, (std::vector<uint32_t>{11, 12, 13}));
  EXPECT_EQ(this->counter(CollectionCounter{}, 2, 9), 13);
  // Collection 9 writes with the change id of change-log collection 2.
  EXPECT_EQ(this->raw('p', ValueKey{2, 9, 11, Property{1}}.serialize()),
            (Bytes{0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(this->raw('l', LogKey{1, 2, 2, std::nullopt}.serialize()), (Bytes{0x01, 0x01, 11}));
  EXPECT_EQ(this->raw('l', LogKey{2, 2, 2, std::nullopt}.serialize()), (Bytes{0x04, 0x01, 12}));
}

TYPED_TEST_P(StoreConformance, QuotaLimitsLeaveTheChunkUnwritten) {
  WriteBatch seed;
  seed.with_account_id(5);
  seed.counter(CounterKey::account(5, 0)).delta = 9;
  ASSERT_TRUE(this->commit(seed));

  WriteBatch b;
  b.with_account_id(5).with_collection(0).with_document(1);
  b.set(Property{1}, {1});
  auto& c = b.counter(CounterKey::account(5, 0));
  c.delta = 3;
  c.limited = true;
  c.limit = 10;
  auto r = this->commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "limit.quota");
  EXPECT_EQ(uint_of(r.error(), trc::Key::Limit), 10u);
  EXPECT_EQ(uint_of(r.error(), trc::Key::Size), 3u);
  EXPECT_EQ(uint_of(r.error(), trc::Key::AccountId), 5u);
  EXPECT_EQ(text_of(r.error(), trc::Key::ObjectType), "maxEmails");
  EXPECT_EQ(this->counter(UsageByKind{0}, 5), 9);
  EXPECT_FALSE(this->raw('p', ValueKey{5, 0, 1, Property{1}}.serialize()));
}

TYPED_TEST_P(StoreConformance, MergeAndIndexEntries) {
  auto append = [](std::optional<ByteView> current, const AssignedIds&) -> Result<MergeResult> {
    Bytes out = current ? Bytes(current->begin(), current->end()) : Bytes{};
    out.push_back('+');
    return MergeResult::set(std::move(out));
  };
  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document(3);
  b.push_value(Property{5}, OpMerge{append}, 1);
  b.push_value(Property{5}, OpMerge{append}, 1);
  b.index(6, {'a', 'b'}, true);
  ASSERT_TRUE(this->commit(b));
  EXPECT_EQ(this->raw('p', ValueKey{1, 2, 3, Property{5}}.serialize()), (Bytes{'+', '+'}));
  const Bytes index_key{0, 0, 0, 1, 2, 6, 'a', 'b', 0, 0, 0, 3};
  EXPECT_EQ(this->raw('i', index_key), Bytes{});

  WriteBatch d;
  d.with_account_id(1).with_collection(2).with_document(3);
  d.index(6, {'a', 'b'}, false);
  d.push_value(Property{5}, OpMerge{[](std::optional<ByteView>, const AssignedIds&) -> Result<MergeResult> {
                 return MergeResult::remove();
               }},
               0);
  ASSERT_TRUE(this->commit(d));
  EXPECT_FALSE(this->raw('i', index_key));
  EXPECT_FALSE(this->raw('p', ValueKey{1, 2, 3, Property{5}}.serialize()));
}

REGISTER_TYPED_TEST_SUITE_P(StoreConformance, PointReadsAndExistence, DecoderErrorsEndWithTheDispatchLocation,
                            ScansAreOrderedAndInclusive, RangeDeletesAreHalfOpen, Counters,
                            CounterAddsSaturateAtThe64BitRange, Assertions,
                            FailedChunkIsUnwrittenEarlierChunksStay, ChangeIdsAndChangeLog,
                            AssignedIdsResolvePlaceholders, QuotaLimitsLeaveTheChunkUnwritten,
                            MergeAndIndexEntries);

}  // namespace v1::store::testing
