#include <gtest/gtest.h>

#include "db_fixture.h"

namespace state::sqlite {
namespace {

using Global = testing::StateDbTest;
using Key = GlobalRecordKey;
using K = GlobalRecordKey::Kind;

TEST_F(Global, CursorsStoreBytesAndEmptyIsNotAbsent) {
  EXPECT_EQ(*db().global_cursor("queue").await_reply(), std::nullopt);
  ASSERT_TRUE(db().set_global_cursor("queue", {}).await_reply());
  EXPECT_EQ(*db().global_cursor("queue").await_reply(), std::vector<uint8_t>{});
  EXPECT_EQ(query_text("SELECT typeof(value) FROM global_cursor"), "blob");
  ASSERT_TRUE(db().set_global_cursor("queue", {0, 3, 0xff}).await_reply());
  ASSERT_TRUE(db().set_global_cursor("", {1}).await_reply());
  EXPECT_EQ(*db().global_cursor("queue").await_reply(), (std::vector<uint8_t>{0, 3, 0xff}));
  EXPECT_EQ(*db().global_cursor("").await_reply(), (std::vector<uint8_t>{1}));

  exec("UPDATE global_cursor SET value = 'text' WHERE name = ''");
  EXPECT_FALSE(db().global_cursor("").await_reply());
}

TEST_F(Global, StaleScanPagesInKindAndIdOrder) {
  ASSERT_TRUE(db().upsert_global_record(5, {{K::TlsReport, 1}, {K::DmarcReport, 9}, {K::DmarcReport, 2},
                                            {K::QueuedMessage, 7}, {K::Task, 3}, {K::TlsReport, 0}})
                  .await_reply());
  ASSERT_TRUE(db().upsert_global_record(6, {{K::DmarcReport, 2}}).await_reply());
  EXPECT_EQ(query_int("SELECT generation FROM global_record WHERE kind = 1 AND id = 2"), 6);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM global_record"), 6);

  auto page = *db().stale_global_records(GlobalRecordCategory::Reports, 7, std::nullopt, 10).await_reply();
  EXPECT_EQ(page, (std::vector<Key>{{K::DmarcReport, 2}, {K::DmarcReport, 9}, {K::TlsReport, 0}, {K::TlsReport, 1}}));
  // A generation equal to the bound is not stale.
  page = *db().stale_global_records(GlobalRecordCategory::Reports, 6, std::nullopt, 10).await_reply();
  EXPECT_EQ(page, (std::vector<Key>{{K::DmarcReport, 9}, {K::TlsReport, 0}, {K::TlsReport, 1}}));
  page = *db().stale_global_records(GlobalRecordCategory::Reports, 7, Key{K::DmarcReport, 9}, 2).await_reply();
  EXPECT_EQ(page, (std::vector<Key>{{K::TlsReport, 0}, {K::TlsReport, 1}}));
  // A start key of another category is still a position.
  page = *db().stale_global_records(GlobalRecordCategory::Reports, 7, Key{K::QueuedMessage, 99}, 1).await_reply();
  EXPECT_EQ(page, (std::vector<Key>{{K::DmarcReport, 2}}));
  page = *db().stale_global_records(GlobalRecordCategory::Tasks, INT64_MAX, std::nullopt, 10).await_reply();
  EXPECT_EQ(page, (std::vector<Key>{{K::Task, 3}}));
  for (auto cat : {GlobalRecordCategory::SpamModels, static_cast<GlobalRecordCategory>(200)})
    EXPECT_TRUE(db().stale_global_records(cat, INT64_MAX, std::nullopt, 10).await_reply()->empty());

  ASSERT_TRUE(db().delete_global_record({{K::Task, 3}, {K::Task, 4}}).await_reply());
  EXPECT_TRUE(db().stale_global_records(GlobalRecordCategory::Tasks, INT64_MAX, std::nullopt, 10).await_reply()->empty());
}

TEST_F(Global, IdsKeepTheirBitPatternAndBadKindsFailTheScan) {
  ASSERT_TRUE(db().upsert_global_record(0, {{K::DmarcReport, UINT64_MAX}}).await_reply());
  auto r = db().stale_global_records(GlobalRecordCategory::Reports, 1, std::nullopt, 10).await_reply();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->front().id, UINT64_MAX);
  exec("INSERT INTO global_record VALUES (1.5, 1, 0)");
  r = db().stale_global_records(GlobalRecordCategory::Reports, 1, std::nullopt, 10).await_reply();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), StateError::Kind::Sqlite);
}

TEST_F(Global, TelemetryMarks) {
  using T = TelemetryKind;
  EXPECT_TRUE(db().telemetry_seen({}).await_reply()->empty());
  ASSERT_TRUE(db().mark_telemetry_seen({{T::Span, 5}, {T::Span, 5}, {T::Metric, 5}}).await_reply());
  EXPECT_EQ(*db().telemetry_seen({{T::Span, 5}, {T::Span, 6}, {T::Span, 5}, {T::Metric, 5}}).await_reply(),
            (std::vector<bool>{true, false, true, true}));
}

TEST_F(Global, PruningKeepsTheWindowBelowTheNewestMark) {
  using T = TelemetryKind;
  ASSERT_TRUE(db().prune_telemetry_seen(T::Span, 10).await_reply());  // no marks
  ASSERT_TRUE(db().mark_telemetry_seen({{T::Span, 5}, {T::Span, 10}, {T::Span, 20}, {T::Metric, 1}}).await_reply());
  ASSERT_TRUE(db().prune_telemetry_seen(T::Span, 100).await_reply());  // largest below the window
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM telemetry_seen"), 4);
  ASSERT_TRUE(db().prune_telemetry_seen(T::Span, 10).await_reply());
  EXPECT_EQ(query_text("SELECT group_concat(kind || ':' || id, ',') FROM (SELECT * FROM telemetry_seen ORDER BY kind, id)"),
            "0:10,0:20,1:1");
}

}  // namespace
}  // namespace state::sqlite
