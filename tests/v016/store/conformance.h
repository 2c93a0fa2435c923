// The behaviour every version 0.16 store back end shares: point reads,
// existence, counters, the order, bounds, first, limit, stop and failure
// rules of range scans, half-open range deletes, change ids and change-log
// rows, index entries, assertions, merge functions and chunked commits.
//
// A back end's test file instantiates the suite with a factory type that has
// `v016::store::Store make()` and the back end's known differences:
//   static constexpr bool kAtomicChunks              true when a chunk whose
//       assertion fails leaves nothing written (the in-memory back end
//       applies the operations before the failing one);
//   static constexpr std::string_view kReaderErrorEvent  the event a failing
//       value reader ends a point read with ("store.data-corruption" when the
//       reader's own error comes back, SQLite wraps it in its own event).
// The factory may hold state such as a temporary directory:
//
//   struct SqliteFactory { static constexpr bool kAtomicChunks = true;
//                          static constexpr std::string_view kReaderErrorEvent = "store.sqlite-error";
//                          tw::testing::TempDir dir; v016::store::Store make(); };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);
//
// Include this header from exactly one test file per test binary.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "error_helpers.h"
#include "platform/hash/xxh3.h"
#include "v016/store/change_log.h"
#include "v016/store/registry/index_entries.h"
#include "v016/store/store.h"

namespace v016::store::testing {

template <class Factory>
class StoreConformance : public ::testing::Test {
 protected:
  Factory factory;
  Store store = factory.make();

  static ValueKey any(uint8_t subspace, Bytes key) { return ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(key)}}; }
  static IterateParams range(uint8_t subspace, Bytes begin, Bytes end) {
    return IterateParams::range(any(subspace, std::move(begin)), any(subspace, std::move(end)));
  }

  void put(uint8_t subspace, Bytes key, Bytes value) {
    WriteBatch b;
    b.set(ValueClass::Any{subspace, std::move(key)}, std::move(value));
    ASSERT_TRUE(store.commit(b));
  }

  std::vector<Bytes> scan(const IterateParams& p) {
    std::vector<Bytes> keys;
    auto r = store.iterate(p, [&](ByteView k, ByteView) -> Result<bool> {
      keys.emplace_back(k.begin(), k.end());
      return true;
    });
    EXPECT_TRUE(r);
    return keys;
  }

  std::optional<Bytes> raw(uint8_t subspace, Bytes key) {
    auto r = store.get_bytes(RawKey{subspace, std::move(key)});
    EXPECT_TRUE(r);
    return r ? *r : std::nullopt;
  }

  int64_t counter(ValueClass cls, uint32_t account = 0) {
    auto r = store.get_counter(ValueKey{account, 0, 0, std::move(cls)});
    EXPECT_TRUE(r);
    return r ? *r : 0;
  }
};

TYPED_TEST_SUITE_P(StoreConformance);

TYPED_TEST_P(StoreConformance, PointReadsAndExistence) {
  const ValueKey key{1, 2, 3, ValueClass::Property{50}};
  EXPECT_FALSE(*this->store.get_archive(key));
  EXPECT_FALSE(*this->store.exists(key));
  EXPECT_FALSE(this->raw('t', {1}));  // a subspace never written

  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document_id(3);
  b.set(ValueClass::Property{50}, Archive::pack(Bytes{'h', 'i'}, 0xA0));
  b.set(ValueClass::Any{'t', {0x00}}, Bytes{0, 0, 1, 0});
  b.set(ValueClass::Any{'t', {0x01}}, Bytes{});
  ASSERT_TRUE(this->store.commit(b));

  auto archive = this->store.get_archive(key);
  ASSERT_TRUE(archive && *archive);
  EXPECT_EQ((*archive)->payload.to_bytes(), (Bytes{'h', 'i'}));
  EXPECT_TRUE(*this->store.exists(key));
  EXPECT_EQ(**this->store.get_u32(RawKey{'t', {0x00}}), 256u);
  // An empty value is present.
  EXPECT_TRUE(*this->store.exists(this->any('t', {0x01})));
  EXPECT_EQ(this->raw('t', {0x01}), Bytes{});
}

TYPED_TEST_P(StoreConformance, ReaderErrorsEndWithTheDispatchPlace) {
  for (Bytes v : {Bytes{1, 2, 3}, Bytes{1, 2, 3, 4, 5}}) {
    this->put('t', {0x00}, v);
    auto r = this->store.get_u32(RawKey{'t', {0x00}});
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), TypeParam::kReaderErrorEvent);
    if (TypeParam::kReaderErrorEvent == "store.data-corruption") {
      EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy", "causedBy"}));
    }
  }
}

TYPED_TEST_P(StoreConformance, Counters) {
  const ValueClass quota = ValueClass::AccountQuota{};
  EXPECT_EQ(this->counter(quota, 5), 0);
  EXPECT_FALSE(*this->store.exists(ValueKey{5, 0, 0, quota}));

  WriteBatch b;
  b.with_account_id(5);
  b.add_and_get_counter(quota, 5);
  b.add_and_get_counter(quota, -2);
  b.add_counter(ValueClass::TenantQuota{9}, -4);
  auto ids = this->store.commit(b);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 1u);
  EXPECT_EQ((*ids)[0].counter_values(), (std::vector<int64_t>{5, 3}));
  EXPECT_EQ(this->counter(quota, 5), 3);

  WriteBatch more;
  more.with_account_id(5);
  more.add_counter(quota, 10);
  ASSERT_TRUE(this->store.commit(more));
  EXPECT_EQ(this->counter(quota, 5), 13);
}

TYPED_TEST_P(StoreConformance, CounterAddsSaturateAtThe64BitRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const ValueClass quota = ValueClass::AccountQuota{};
  WriteBatch up;
  up.with_account_id(7);
  up.add_counter(quota, kMax);
  up.add_counter(quota, 5);
  up.add_and_get_counter(quota, 1);
  auto ids = this->store.commit(up);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ((*ids)[0].counter_values(), (std::vector<int64_t>{kMax}));
  EXPECT_EQ(this->counter(quota, 7), kMax);

  WriteBatch down;
  down.with_account_id(7);
  down.add_counter(quota, kMin);  // kMax + kMin = -1
  down.add_counter(quota, kMin);
  down.add_and_get_counter(quota, -1000);
  ids = this->store.commit(down);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ((*ids)[0].counter_values(), (std::vector<int64_t>{kMin}));
  EXPECT_EQ(this->counter(quota, 7), kMin);
  // Still a counter: it moves back from the end it stopped at.
  WriteBatch back;
  back.with_account_id(7);
  back.add_and_get_counter(quota, 3);
  ids = this->store.commit(back);
  ASSERT_TRUE(ids);
  EXPECT_EQ((*ids)[0].counter_values(), (std::vector<int64_t>{kMin + 3}));
}

TYPED_TEST_P(StoreConformance, ScansAreOrderedAndInclusive) {
  for (Bytes k : {Bytes{2}, Bytes{1, 0}, Bytes{1}, Bytes{0xFF}, Bytes{1, 0xFF, 0}, Bytes{3}, Bytes{2, 0}}) {
    this->put('t', k, {7});
  }
  // Both bounds are included; a key that extends the end bytes is not.
  EXPECT_EQ(this->scan(this->range('t', {1}, {2})), (std::vector<Bytes>{{1}, {1, 0}, {1, 0xFF, 0}, {2}}));
  EXPECT_EQ(this->scan(this->range('t', {1}, {2}).descending()), (std::vector<Bytes>{{2}, {1, 0xFF, 0}, {1, 0}, {1}}));
  EXPECT_EQ(this->scan(this->range('t', {1}, {2}).only_first()), (std::vector<Bytes>{{1}}));
  EXPECT_EQ(this->scan(this->range('t', {1}, {2}).only_first().descending()), (std::vector<Bytes>{{2}}));
  EXPECT_EQ(this->scan(this->range('t', {1}, {2}).with_limit(2)), (std::vector<Bytes>{{1}, {1, 0}}));
  EXPECT_EQ(this->scan(this->range('t', {1}, {2}).only_first().with_limit(3)), (std::vector<Bytes>{{1}}));
  // Equal bounds: the one key when stored; none otherwise.
  EXPECT_EQ(this->scan(this->range('t', {3}, {3})), (std::vector<Bytes>{{3}}));
  EXPECT_TRUE(this->scan(this->range('t', {4}, {4})).empty());
  // A begin after the end, and an empty subspace, deliver nothing.
  EXPECT_TRUE(this->scan(this->range('t', {3}, {1})).empty());
  EXPECT_TRUE(this->scan(this->range('w', {}, {0xFF})).empty());
  // The end's class takes no part in choosing the subspace.
  EXPECT_EQ(this->scan(IterateParams::range(this->any('t', {3}), this->any('w', {0xFF}))),
            (std::vector<Bytes>{{3}, {0xFF}}));
}

TYPED_TEST_P(StoreConformance, ScanValuesAndCallbackAnswers) {
  this->put('t', {1}, {});
  this->put('t', {2}, {9, 9});
  this->put('t', {3}, {8});
  std::vector<Bytes> values;
  ASSERT_TRUE(this->store.iterate(this->range('t', {}, {0xFF}), [&](ByteView, ByteView v) -> Result<bool> {
    values.emplace_back(v.begin(), v.end());
    return true;
  }));
  EXPECT_EQ(values, (std::vector<Bytes>{{}, {9, 9}, {8}}));

  int calls = 0;
  ASSERT_TRUE(this->store.iterate(this->range('t', {}, {0xFF}), [&](ByteView, ByteView) -> Result<bool> {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);

  calls = 0;
  auto failed = this->store.iterate(this->range('t', {}, {0xFF}), [&](ByteView, ByteView) -> Result<bool> {
    if (++calls < 3) return true;
    return std::unexpected(Error(trc::StoreEvent::DataCorruption).details("third"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(event_name(failed.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(failed.error()), (std::vector<std::string>{"details", "causedBy"}));
}

TYPED_TEST_P(StoreConformance, RangeDeletesAreHalfOpen) {
  for (Bytes k : {Bytes{'a'}, Bytes{'b'}, Bytes{'b', 0}, Bytes{'c'}}) this->put('t', k, {});
  ASSERT_TRUE(this->store.delete_range(RawKey{'t', {'a'}}, RawKey{'t', {'a'}}));
  ASSERT_TRUE(this->store.delete_range(RawKey{'t', {'c'}}, RawKey{'t', {'a'}}));
  EXPECT_EQ(this->scan(this->range('t', {}, {0xFF})).size(), 4u);
  // The raw form deletes in the lower bound's subspace.
  ASSERT_TRUE(this->store.delete_range(RawKey{'t', {'a'}}, RawKey{'w', {'c'}}));
  EXPECT_EQ(this->scan(this->range('t', {}, {0xFF})), (std::vector<Bytes>{{'c'}}));
  ASSERT_TRUE(this->store.delete_range(RawKey{'w', {0}}, RawKey{'w', {9}}));  // nothing there

  WriteBatch b;
  b.with_account_id(1).with_collection(2);
  for (uint32_t d = 1; d <= 4; ++d) b.with_document_id(d).set(ValueClass::Property{50}, {1});
  ASSERT_TRUE(this->store.commit(b));
  ASSERT_TRUE(this->store.delete_range(ValueKey{1, 2, 2, ValueClass::Property{50}}, ValueKey{1, 2, 4, ValueClass::Property{50}}));
  EXPECT_TRUE(*this->store.exists(ValueKey{1, 2, 1, ValueClass::Property{50}}));
  EXPECT_FALSE(*this->store.exists(ValueKey{1, 2, 2, ValueClass::Property{50}}));
  EXPECT_FALSE(*this->store.exists(ValueKey{1, 2, 3, ValueClass::Property{50}}));
  EXPECT_TRUE(*this->store.exists(ValueKey{1, 2, 4, ValueClass::Property{50}}));
}

TYPED_TEST_P(StoreConformance, ChangeIdsAndChangeLogRows) {
  // A batch without log calls assigns no change ids.
  WriteBatch plain;
  plain.with_account_id(7).set(ValueClass::Any{'t', {1}}, {1});
  auto none = this->store.commit(plain);
  ASSERT_TRUE(none);
  EXPECT_TRUE((*none)[0].ids.empty());
  EXPECT_FALSE((*none)[0].current_change_id);

  for (uint64_t expected : {1u, 2u}) {
    WriteBatch b;
    b.with_account_id(7).with_collection(1).with_document_id(300);
    b.set(ValueClass::Property{50}, {1});
    b.log_insert(1);
    auto ids = this->store.commit(b);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 1u);
    EXPECT_EQ(*(*ids)[0].change_id(7), expected);
    EXPECT_EQ((*ids)[0].current_change_id, expected);
    EXPECT_EQ(this->raw('l', ChangeLogKey::serialize(expected, 7, 1)), hex("00 00 00 00 01 00 00 AC 02"));
  }
  EXPECT_EQ(this->counter(ValueClass::ChangeIdCounter{}, 7), 2);
}

TYPED_TEST_P(StoreConformance, IndexEntries) {
  // Subspace 'i' keeps keys only: the entries are read with a keys-only scan.
  const IterateParams all = this->range('i', {}, Bytes(16, 0xFF)).keys_only();
  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document_id(4);
  b.index(3, {'a', 'b'}, true);
  b.index(3, {'x'}, true);
  ASSERT_TRUE(this->store.commit(b));
  EXPECT_EQ(this->scan(all), (std::vector<Bytes>{hex("00000001 02 03 6162 00000004"), hex("00000001 02 03 78 00000004")}));

  WriteBatch del;
  del.with_account_id(1).with_collection(2).with_document_id(4);
  del.index(3, {'x'}, false);
  ASSERT_TRUE(this->store.commit(del));
  EXPECT_EQ(this->scan(all), (std::vector<Bytes>{hex("00000001 02 03 6162 00000004")}));
}

TYPED_TEST_P(StoreConformance, Assertions) {
  this->put('t', {1}, Archive::pack(Bytes{'v'}, 0xA0));
  const Bytes stored = *this->raw('t', {1});
  const ArchiveVersion version = Archive::unpack(stored)->version;
  const ValueClass key = ValueClass::Any{'t', {1}};
  const ValueClass absent = ValueClass::Any{'t', {2}};
  struct Case {
    const char* name;
    ValueClass cls;
    AssertValue condition;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"archive check value", key, AssertValue::of_archive(version), true},
      {"other check value", key, AssertValue::of_archive(ArchiveVersion::hashed(version.check + 1)), false},
      {"unversioned never holds", key, AssertValue::of_archive(ArchiveVersion::unversioned()), false},
      {"hash", key, AssertValue::hash(platform::hash::xxh3_64(stored)), true},
      {"some", key, AssertValue::some(), true},
      {"none on a present key", key, AssertValue::none(), false},
      {"none on an absent key", absent, AssertValue::none(), true},
      {"some on an absent key", absent, AssertValue::some(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBatch b;
    b.set(ValueClass::Any{'t', {5}}, {1});
    b.assert_value(c.cls, c.condition);
    b.set(ValueClass::Any{'t', {6}}, {1});
    auto r = this->store.commit(b);
    EXPECT_EQ(r.has_value(), c.holds);
    if (!r) {
      EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");
      // Operations after the failing assertion never run; those before it
      // stay applied only where the back end does not promise atomic chunks.
      EXPECT_FALSE(this->raw('t', {6}));
      if (TypeParam::kAtomicChunks) {
        EXPECT_FALSE(this->raw('t', {5}));
      }
    }
    ASSERT_TRUE(this->store.delete_range(RawKey{'t', {5}}, RawKey{'t', {7}}));
  }
}

TYPED_TEST_P(StoreConformance, CommitTimeFunctions) {
  this->put('t', {1}, {1});
  WriteBatch b;
  b.with_account_id(3).with_collection(1).with_document_id(1);
  b.log_update(1);
  b.set_at_commit(ValueClass::Any{'t', {2}}, [](std::optional<uint64_t> change_id, const CommittedIds&) -> Result<Bytes> {
    return Bytes{static_cast<uint8_t>(change_id.value_or(0))};
  });
  b.merge(ValueClass::Any{'t', {1}}, [](const CommittedIds&, std::optional<ByteView> current) -> Result<MergeResult> {
    Bytes v(current->begin(), current->end());
    v.push_back(2);
    return MergeResult::update(std::move(v));
  });
  b.merge(ValueClass::Any{'t', {3}}, [](const CommittedIds&, std::optional<ByteView> current) -> Result<MergeResult> {
    return current ? MergeResult::remove() : MergeResult::skip();
  });
  ASSERT_TRUE(this->store.commit(b));
  EXPECT_EQ(this->raw('t', {1}), (Bytes{1, 2}));
  EXPECT_EQ(this->raw('t', {2}), (Bytes{1}));
  EXPECT_FALSE(this->raw('t', {3}));

  WriteBatch failing;
  failing.merge(ValueClass::Any{'t', {1}}, [](const CommittedIds&, std::optional<ByteView>) -> Result<MergeResult> {
    return std::unexpected(Error(trc::StoreEvent::UnexpectedError));
  });
  auto r = this->store.commit(failing);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.unexpected-error");
}

TYPED_TEST_P(StoreConformance, LargeBatchesCommitInChunksWithTheirOwnChangeIds) {
  WriteBatch b;
  b.with_account_id(1).with_collection(2);
  for (uint32_t d = 0; d < 1001; ++d) {
    b.with_document_id(d).set(ValueClass::Property{50}, {1});
    b.log_insert(2);
    b.commit_point_if_large();
  }
  ASSERT_EQ(b.commit_points().size(), 1u);
  auto ids = this->store.commit(b);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 2u);
  EXPECT_EQ(*(*ids)[0].change_id(1), 1u);
  EXPECT_EQ(*(*ids)[1].change_id(1), 2u);
  // The first chunk's row lists the 1001 inserts; the second chunk has no
  // new entries and writes no row.
  EXPECT_TRUE(this->raw('l', ChangeLogKey::serialize(1, 1, 2)));
  EXPECT_FALSE(this->raw('l', ChangeLogKey::serialize(2, 1, 2)));
  EXPECT_TRUE(*this->store.exists(ValueKey{1, 2, 1000, ValueClass::Property{50}}));
}

TYPED_TEST_P(StoreConformance, UniqueIndexEntriesRefuseASecondOwner) {
  using v016::registry::IndexKey;
  using v016::registry::IndexValue;
  using v016::registry::Property;
  const IndexKey unique = IndexKey::unique(Property(242), IndexValue::text("x"), IndexValue::integer(7), true);
  const v016::registry::IndexKeys entries = {
      unique,
      IndexKey::index(Property(3), IndexValue::text("name")),
      IndexKey::reference(v016::registry::ObjectType(4), 9),
  };
  WriteBatch b;
  registry::write_index_entries(b, 0, 5, entries, true);
  ASSERT_TRUE(this->store.commit(b));
  EXPECT_EQ(this->raw('g', hex("FFFF 00F2 78 0000000000000007")), hex("0000 0000000000000005"));
  EXPECT_EQ(this->raw('g', hex("0004 0000000000000009 0000 0000000000000005")), Bytes{});

  WriteBatch again;
  registry::write_index_entries(again, 0, 6, {unique}, true);
  auto r = this->store.commit(again);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");

  WriteBatch remove;
  registry::write_index_entries(remove, 0, 5, entries, false);
  ASSERT_TRUE(this->store.commit(remove));
  EXPECT_FALSE(this->raw('g', hex("FFFF 00F2 78 0000000000000007")));
}

REGISTER_TYPED_TEST_SUITE_P(StoreConformance, PointReadsAndExistence, ReaderErrorsEndWithTheDispatchPlace, Counters,
                            CounterAddsSaturateAtThe64BitRange,
                            ScansAreOrderedAndInclusive, ScanValuesAndCallbackAnswers, RangeDeletesAreHalfOpen,
                            ChangeIdsAndChangeLogRows, IndexEntries, Assertions, CommitTimeFunctions,
                            LargeBatchesCommitInChunksWithTheirOwnChangeIds, UniqueIndexEntriesRefuseASecondOwner);

}  // namespace v016::store::testing
