#include <gtest/gtest.h>

#include "db_fixture.h"

namespace state::sqlite {
namespace {

using Reports = testing::StateDbTest;

ReportRow row(int64_t run, Severity sev, std::optional<uint32_t> account, std::optional<std::string> object,
              std::optional<int64_t> object_id, std::string message = "cannot copy",
              std::string category = "failed") {
  ReportRow r;
  r.run_id = run;
  r.severity = sev;
  r.category = std::move(category);
  r.account_id = account;
  r.object = std::move(object);
  r.object_id = object_id;
  r.message = std::move(message);
  return r;
}

TEST_F(Reports, DuplicatesWithAnObjectAreInsertedOncePerRun) {
  auto a = row(1, Severity::Error, 7, "email", 5);
  auto r = db().insert_reports({a, a}).await_reply();
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(*r, (InsertedReports{1, 1}));
  EXPECT_EQ(*db().insert_reports({a}).await_reply(), (InsertedReports{0, 0}));
  auto later = a;
  later.run_id = 2;
  EXPECT_EQ(*db().insert_reports({later}).await_reply(), (InsertedReports{1, 1}));
  EXPECT_EQ(*db().insert_reports({}).await_reply(), (InsertedReports{0, 0}));
}

TEST_F(Reports, NullsCompareEqualInTheDuplicateTest) {
  auto with_id = row(1, Severity::Warning, std::nullopt, "Domain", 5, "changed", "changed");
  auto without_id = row(1, Severity::Warning, std::nullopt, "Domain", std::nullopt, "changed", "changed");
  EXPECT_EQ(*db().insert_reports({with_id, without_id, without_id}).await_reply(), (InsertedReports{2, 0}));
  auto explained = without_id;
  explained.explains = Explanation::with_number(Explanation::Kind::Keywords, 12);
  EXPECT_EQ(*db().insert_reports({explained, explained}).await_reply(), (InsertedReports{1, 0}));
  // Without an object nothing is de-duplicated.
  auto plain = row(1, Severity::Error, 3, std::nullopt, std::nullopt, "account failed", "skipped");
  EXPECT_EQ(*db().insert_reports({plain, plain}).await_reply(), (InsertedReports{2, 2}));
}

TEST_F(Reports, CountObjectErrorsCoversTheRunRangeWithoutAccounts) {
  std::vector<ReportRow> rows;
  int n = 0;
  for (int64_t run : {3, 4, 4, 5}) {
    rows.push_back(row(run, Severity::Error, std::nullopt, "queue", std::nullopt, "message " + std::to_string(n++)));
  }
  rows.push_back(row(4, Severity::Error, 9, "queue", std::nullopt));
  rows.push_back(row(4, Severity::Warning, std::nullopt, "queue", std::nullopt));
  ASSERT_TRUE(db().insert_reports(rows).await_reply());
  EXPECT_EQ(*db().count_object_errors(4, 5, "queue").await_reply(), 2);
  EXPECT_EQ(*db().count_object_errors(0, INT64_MAX, "queue").await_reply(), 4);
}

TEST_F(Reports, CountAccountErrorsHonoursTheFullRun) {
  exec("INSERT INTO account (account_id, phase, full_run) VALUES (1, 'error', 4), (2, 'error', NULL)");
  ASSERT_TRUE(db().insert_reports({row(3, Severity::Error, 1, std::nullopt, std::nullopt, "m", "skipped"),
                                   row(5, Severity::Error, 1, std::nullopt, std::nullopt, "m", "skipped"),
                                   row(3, Severity::Error, 2, std::nullopt, std::nullopt, "m", "skipped"),
                                   row(3, Severity::Error, 2, std::nullopt, std::nullopt, "m", "failed"),
                                   row(3, Severity::Error, 8, std::nullopt, std::nullopt, "m", "skipped")})
                  .await_reply());
  EXPECT_EQ(*db().count_account_errors(2).await_reply(), 2);
  EXPECT_EQ(*db().count_account_errors(3).await_reply(), 1);
}

TEST_F(Reports, FailedObjectsPageByKeyset) {
  exec("INSERT INTO account (account_id, phase) VALUES (1, 'error'), (2, 'error')");
  ASSERT_TRUE(db().insert_reports({row(1, Severity::Error, 1, "email", 4), row(1, Severity::Error, 1, "calendar", 9),
                                   row(1, Severity::Error, 2, "email", 1), row(1, Severity::Error, 2, "email", 1, "again"),
                                   row(1, Severity::Warning, 1, "email", 7)})
                  .await_reply());
  using C = model::Collection;
  auto page1 = *db().failed_objects(0, std::nullopt, 2).await_reply();
  EXPECT_EQ(page1, (std::vector<FailedObject>{{1, C::Calendar, 9}, {1, C::Email, 4}}));
  auto page2 = *db().failed_objects(0, page1.back(), 2).await_reply();
  EXPECT_EQ(page2, (std::vector<FailedObject>{{2, C::Email, 1}}));
  EXPECT_TRUE(db().failed_objects(0, page2.back(), 2).await_reply()->empty());
  EXPECT_TRUE(db().failed_objects(1, std::nullopt, 10).await_reply()->empty());
}

TEST_F(Reports, FailedObjectsRefuseRowsWithoutADocumentId) {
  exec("INSERT INTO account (account_id, phase) VALUES (1, 'error')");
  ASSERT_TRUE(db().insert_reports({row(1, Severity::Error, 1, "note", 4)}).await_reply());
  auto bad = db().failed_objects(0, std::nullopt, 10).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(),
            "state database contains invalid data: report row for object note has no valid document id");
  exec("UPDATE report SET object = 'email', object_id = 4294967296");
  bad = db().failed_objects(0, std::nullopt, 10).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), StateError::Kind::InvalidData);
}

TEST_F(Reports, SummaryOrdersByStoredTexts) {
  ASSERT_TRUE(db().insert_reports({row(1, Severity::Warning, 1, std::nullopt, std::nullopt, "a", "dropped"),
                                   row(1, Severity::Info, 1, std::nullopt, std::nullopt, "a", "changed"),
                                   row(2, Severity::Error, 1, std::nullopt, std::nullopt, "a", "failed"),
                                   row(2, Severity::Error, 1, std::nullopt, std::nullopt, "b", "failed")})
                  .await_reply());
  EXPECT_EQ(*db().report_summary(std::nullopt).await_reply(),
            (std::vector<ReportSummaryRow>{{Severity::Error, "failed", 2},
                                           {Severity::Info, "changed", 1},
                                           {Severity::Warning, "dropped", 1}}));
  EXPECT_EQ(db().report_summary(1).await_reply()->size(), 2u);
}

TEST_F(Reports, ListingFilters) {
  auto explained = row(1, Severity::Verify, 2, "email", 3, "differs", "mismatch");
  explained.explains = Explanation::with_text(Explanation::Kind::Keyword, "$seen");
  ASSERT_TRUE(db().insert_reports({row(1, Severity::Error, 1, std::nullopt, std::nullopt),
                                   row(1, Severity::Warning, std::nullopt, "Domain", 5, "dropped", "dropped"),
                                   explained, row(2, Severity::Error, 1, "email", 9)})
                  .await_reply());
  auto all = *db().report_rows({}).await_reply();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].id, 1);
  EXPECT_EQ(all[2].explains, explained.explains);
  EXPECT_EQ(all[2].account_id, 2u);

  auto count = [&](auto set) {
    ReportFilter f;
    set(f);
    return db().report_rows(f).await_reply()->size();
  };
  EXPECT_EQ(count([](ReportFilter& f) { f.global_only = true; }), 1u);
  EXPECT_EQ(count([](ReportFilter& f) { f.run = 1; }), 3u);
  EXPECT_EQ(count([](ReportFilter& f) { f.severity = Severity::Error; }), 2u);
  EXPECT_EQ(count([](ReportFilter& f) { f.category = "mismatch"; }), 1u);
  EXPECT_EQ(count([](ReportFilter& f) { f.account = 1; }), 2u);
  EXPECT_EQ(count([](ReportFilter& f) { f.limit = 0; }), 0u);
  EXPECT_EQ(count([](ReportFilter& f) { f.limit = 3; }), 3u);
  EXPECT_EQ(count([](ReportFilter& f) { f.limit = UINT64_MAX; }), 4u);

  exec("UPDATE report SET severity = 'fatal' WHERE id = 4");
  auto bad = db().report_rows({}).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(),
            "state database error: conversion error from type Text at index: 2, invalid severity \"fatal\"");
}

}  // namespace
}  // namespace state::sqlite
