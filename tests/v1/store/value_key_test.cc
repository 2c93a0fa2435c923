#include <gtest/gtest.h>

#include "v1/store/log_key.h"
#include "v1/store/subspace.h"
#include "v1/store/task_id.h"
#include "v1/store/value_key.h"

namespace v1::store {
namespace {

Bytes key(const ValueClass& cls, uint32_t a = 1, uint8_t c = 2, uint32_t d = 4, bool sub = false) {
  Bytes out;
  ValueKey::serialize(cls, out, a, c, d, sub);
  EXPECT_EQ(out.size(), cls.serialized_size() + (sub ? 1 : 0));
  return out;
}

Bytes repeat(uint8_t b, std::size_t n) { return Bytes(n, b); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ValueKey, PropertyLayoutWithAndWithoutSubspace) {
  EXPECT_EQ(key(Property{3}), (Bytes{0, 0, 0, 1, 2, 3, 0, 0, 0, 4}));
  EXPECT_EQ(key(Property{3}, 1, 2, 4, true), (Bytes{'p', 0, 0, 0, 1, 2, 3, 0, 0, 0, 4}));
  EXPECT_EQ(ValueClass(AuxProperty{71}).subspace(), 'c');
}

TEST(ValueKey, ValueIndexForms) {
  EXPECT_EQ(key(ValueIndex{7, uint64_t{0x0102}}),
            (Bytes{0, 0, 0, 1, 2, 7, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 4}));
  std::array<uint8_t, 16> v{};
  v.fill(0xAB);
  Bytes k0 = key(ValueIndex{7, v}, 1, 2, 0);
  EXPECT_EQ(k0, cat({{0, 0, 0, 1, 2, 7, 1}, repeat(0xAB, 16), {0xFF, 0xFF, 0xFF, 0xFF}}));
  Bytes kmax = key(ValueIndex{7, v}, 1, 2, 0xFFFFFFFF);
  EXPECT_EQ(Bytes(kmax.end() - 4, kmax.end()), (Bytes{0, 0, 0, 0}));
}

TEST(ValueKey, CounterLayouts) {
  struct Case {
    ValueClass cls;
    Bytes expected;
  };
  const Case cases[] = {
      {DocumentCounter{}, {4, 0, 0, 0, 1, 0, 0, 0, 4}},
      {CollectionCounter{}, {0, 0, 0, 0, 1, 2}},
      {AccountCounter{9}, {1, 0, 0, 0, 1, 9}},
      {UsageByKind{5}, {2, 0, 0, 0, 1, 5}},
      {QuotaUsed{}, {3, 0, 0, 0, 1}},
      {TenantQuotaUsed{0x0A0B0C0D}, {5, 0x0A, 0x0B, 0x0C, 0x0D}},
      {RegistryClass{RegistryIdCounter{0x0102}}, {6, 1, 2}},
      {QueueClass{QueueQuotaCount{}}, cat({{8}, repeat(0, 16)})},
      {QueueClass{QueueQuotaSize{}}, cat({{9}, repeat(0, 16)})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cls.subspace(), 'n');
    EXPECT_EQ(key(c.cls), c.expected);
  }
}

TEST(ValueKey, MiscLayouts) {
  EXPECT_EQ(key(AccessGrant{7}), (Bytes{0, 0, 0, 7, 0, 0, 0, 1, 2, 0, 0, 0, 4}));
  EXPECT_EQ(key(TaskQueueClass{TaskQueueClass::Form::Task, TaskId::explicit_id(5)}),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(key(TaskQueueClass{TaskQueueClass::Form::Due, TaskId::document(), 7, 0x10}),
            (Bytes{1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0, 0, 4}));
  BlobHash h{};
  h.fill(0xEE);
  EXPECT_EQ(key(BlobLink{h}), repeat(0xEE, 32));
  EXPECT_EQ(key(BlobLink{h, BlobLink::Target::Id, 3}), cat({repeat(0xEE, 32), {0, 0, 0, 0, 0, 0, 0, 3}}));
  EXPECT_EQ(key(BlobLink{h, BlobLink::Target::Document}), cat({repeat(0xEE, 32), {0, 0, 0, 1, 2, 0, 0, 0, 4}}));
  EXPECT_EQ(key(BlobLink{h, BlobLink::Target::AccountId, 3}),
            cat({repeat(0xEE, 32), {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}}));
  EXPECT_EQ(key(ShareNotification{5, 6}), (Bytes{0, 0, 0, 5, 9, 0, 0, 0, 0, 0, 0, 0, 6}));
  EXPECT_EQ(ValueClass(ShareNotification{}).subspace(), 'l');
  EXPECT_EQ(key(NodeLease{0x0105}), (Bytes{1, 1, 5}));
  EXPECT_EQ(ValueClass(NodeLease{}).subspace(), 'u');
  EXPECT_EQ(key(Telemetry{Telemetry::Kind::Metric, 1}), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(ValueClass(Telemetry{Telemetry::Kind::Span, 1}).subspace(), 'o');
  EXPECT_EQ(ValueClass(Telemetry{Telemetry::Kind::Metric, 1}).subspace(), 'x');
  EXPECT_EQ(key(Raw{{1, 2, 3}, 't'}), (Bytes{1, 2, 3}));
  EXPECT_EQ(ValueClass(Raw{{1}, 'u'}).subspace(), 'u');
}

TEST(ValueKey, RegistryLayouts) {
  EXPECT_EQ(key(RegistryClass{RegistryObject{0x0102, 3}}), (Bytes{1, 2, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(key(RegistryClass{RegistryLink{1, 2, 3, 4}}),
            (Bytes{0xFF, 0xFE, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4}));
  EXPECT_EQ(key(RegistryClass{RegistryIndex{1, 2, {0xAA, 0xBB}, 3}}),
            (Bytes{0, 1, 0, 2, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(key(RegistryClass{RegistryPresence{1, 3}}),
            (Bytes{0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(key(RegistryClass{RegistryUnique{std::nullopt, 2, {0xAA}}}), (Bytes{0xFF, 0xFF, 0, 2, 0xAA}));
  EXPECT_EQ(key(RegistryClass{RegistryUnique{uint16_t{1}, 2, {}}}), (Bytes{0, 1, 0, 2}));
  EXPECT_EQ(ValueClass(RegistryClass{RegistryLink{}}).subspace(), 'g');
  EXPECT_EQ(ValueClass(RegistryClass{RegistryUnique{}}).subspace(), 'g');
  EXPECT_EQ(ValueClass(RegistryClass{RegistryIndex{}}).subspace(), 'b');
  EXPECT_EQ(ValueClass(RegistryClass{RegistryPresence{}}).subspace(), 'b');
}

TEST(ValueKey, RegistryObjectSubspaceByType) {
  struct Case {
    uint16_t type;
    uint8_t letter;
  };
  const Case cases[] = {{0, 'd'},   {37, 'd'}, {111, 'd'}, {12, 'j'},  {13, 'r'},  {112, 'r'},
                        {33, 'h'},  {113, 'h'}, {105, 'w'}, {109, 's'}, {114, 's'}, {0xFFFF, 's'}};
  for (const auto& c : cases) {
    EXPECT_EQ(ValueClass(RegistryClass{RegistryObject{c.type, 1}}).subspace(), c.letter) << c.type;
  }
}

TEST(ValueKey, QueueLayoutsAndEventTailOrder) {
  QueueEvent ev{{1, 2, 3, 4, 5, 6, 7, 8}, 9, 10};
  Bytes e = key(QueueClass{ev});
  EXPECT_EQ(e, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 10}));
  Bytes t = key(QueueClass{QueueEventTail{7, 10}});
  EXPECT_EQ(t, cat({repeat(0xFF, 8), {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 10}}));
  QueueEvent high{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, ~0ull, ~0ull};
  EXPECT_TRUE(key_less(key(QueueClass{high}), t));
  EXPECT_EQ(key(QueueClass{QueueMessage{1}}), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(ValueClass(QueueClass{QueueMessage{}}).subspace(), 'e');
  EXPECT_EQ(ValueClass(QueueClass{QueueEventTail{}}).subspace(), 'q');
}

TEST(ValueKey, SearchLayouts) {
  const Bytes twenty = repeat('a', 20);
  SearchTermKey term{SearchIndex::Email, 1, 10, SearchTerm::of(twenty), 0x0203};
  EXPECT_EQ(term.term.len, 16);
  EXPECT_EQ(key(SearchClass{term}), cat({{0, 0, 0, 0, 1, 1}, repeat('a', 16), {16, 10, 2, 3}}));
  term.field = 9;
  EXPECT_EQ(key(SearchClass{term})[5], 0);  // the flag is set only for email field 10
  SearchGlobalTerm g{SearchIndex::Files, 4, SearchTerm::of(Bytes{'x', 'y'}), 1};
  EXPECT_EQ(key(SearchClass{g}), (Bytes{3, 4, 'x', 'y', 2, 0, 1}));
  EXPECT_EQ(key(SearchClass{SearchAccountEntry{SearchIndex::Calendar, 1, 2}}), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 2}));
  EXPECT_EQ(key(SearchClass{SearchGlobalEntry{SearchIndex::Tracing, 2}}), (Bytes{4, 0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(key(SearchClass{SearchIndexNumber{SearchIndex::Contacts, 0x0102}}), (Bytes{2, 2, 1, 2}));
  EXPECT_EQ(key(SearchClass{SearchDocument{SearchIndex::Email, 1, std::nullopt, 3}}),
            (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(key(SearchClass{SearchDocument{SearchIndex::Email, 1, 9u, 3}})[8], 9);
  EXPECT_EQ(key(SearchClass{SearchMarkerA{SearchIndex::Email, 1}}), (Bytes{0xFF, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(key(SearchClass{SearchMarkerB{SearchIndex::Email, 1}}), (Bytes{0xFF, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(ValueClass(SearchClass{term}).subspace(), 'z');
  EXPECT_EQ(ValueClass(SearchClass{SearchGlobalEntry{}}).subspace(), 'm');
  EXPECT_EQ(ValueClass(SearchClass{SearchMarkerB{}}).subspace(), 'y');

  KeyRange r = search_account_range(SearchIndex::Contacts, 5);
  EXPECT_EQ(r.from, (Bytes{2, 0, 0, 0, 5}));
  EXPECT_EQ(r.to, cat({{2, 0, 0, 0, 5}, repeat(0xFF, 22)}));
}

TEST(ValueKey, SearchTermsCompareByTheirSixteenBytes) {
  const Bytes long1 = cat({repeat('a', 16), {'x'}});
  const Bytes long2 = cat({repeat('a', 16), {'y'}});
  EXPECT_EQ(ValueClass(SearchClass{SearchGlobalTerm{SearchIndex::Email, 1, SearchTerm::of(long1), 0}}),
            ValueClass(SearchClass{SearchGlobalTerm{SearchIndex::Email, 1, SearchTerm::of(long2), 0}}));
  EXPECT_NE(ValueClass(Property{1}), ValueClass(AuxProperty{1}));
}

TEST(ValueKey, AccountIndexLayouts) {
  using F = AccountIndexClass::Form;
  EXPECT_EQ(key(AccountIndexClass{F::ByDocument}), (Bytes{0, 0, 0, 1, 0x0E, 0, 2, 0, 0, 0, 4}));
  EXPECT_EQ(key(AccountIndexClass{F::ByNumberDocument, 7}),
            (Bytes{0, 0, 0, 1, 0x0E, 1, 0, 0, 0, 7, 2, 0, 0, 0, 4}));
  EXPECT_EQ(key(AccountIndexClass{F::ByCollectionNumber, 7}), (Bytes{0, 0, 0, 1, 0x0E, 2, 2, 0, 0, 0, 7}));
  EXPECT_EQ(key(AccountIndexClass{F::ByNumberCollection, 7}), (Bytes{0, 0, 0, 1, 0x0E, 3, 0, 0, 0, 7, 2}));
  EXPECT_EQ(ValueClass(AccountIndexClass{}).subspace(), 'p');
}

TEST(LogKey, PlainAndContainerForms) {
  LogKey plain{0x0102, 5, 3, std::nullopt};
  EXPECT_EQ(plain.serialize(), (Bytes{0, 0, 0, 5, 3, 0, 0, 0, 0, 0, 0, 1, 2}));
  LogKey container{0x0102, 5, 3, 9u};
  EXPECT_EQ(container.serialize(), (Bytes{0, 0, 0, 5, 0x83, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 1, 2}));
  Bytes with;
  plain.serialize(with, true);
  EXPECT_EQ(with[0], 'l');
  EXPECT_EQ(with.size(), 14u);
}

TEST(TaskId, Resolution) {
  EXPECT_EQ(resolve_task_id(TaskId::document(), 0, 77), 77u);
  EXPECT_EQ(resolve_task_id(TaskId::document(), 1, 2), (1ull << 32) | 2);
  EXPECT_EQ(resolve_task_id(TaskId::explicit_id(9), 1, 2), 9u);
  for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu}) {
    for (uint32_t a : {0u, 5u}) {
      uint64_t id = resolve_task_id(TaskId::hashed(seed), a, 3);
      EXPECT_EQ(id >> 62, 2u);
    }
  }
  // SplitMix64 finalizer over seed 1 and the pair (0, 0): x = 0.
  uint64_t h = 0x9E3779B97F4A7C15ull;
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  EXPECT_EQ(resolve_task_id(TaskId::hashed(1), 0, 0), (h & 0x3FFFFFFFFFFFFFFFull) | (1ull << 63));
}

TEST(Subspaces, OrderIsFixed) { EXPECT_EQ(kSubspaces, "abcdefghijklnopqrstvwxzmyu"); }

}  // namespace
}  // namespace v1::store
