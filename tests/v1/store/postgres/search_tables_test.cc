// The search tables on PostgreSQL: their set-up, the filter texts and the
// deletion of rows by filters.
#include <gtest/gtest.h>

#include "platform/sql/pg_connection.h"
#include "test_database.h"
#include "v1/store/error_helpers.h"
#include "v1/store/postgres/search_sql.h"

namespace v1::store::postgres {
namespace {

using search::EmailSearchField;
using search::SearchField;
using search::SearchFilter;
using Group = SearchFilter::Group;

std::vector<std::string> texts_of(const std::vector<SearchParam>& params) {
  std::vector<std::string> out;
  for (const auto& p : params) out.push_back(p.text);
  return out;
}

TEST(PostgresSearchSql, FilterTexts) {
  const SearchField subj = SearchField::email(EmailSearchField::Subject);
  const SearchField body = SearchField::email(EmailSearchField::Body);
  const SearchField hdrs = SearchField::email(EmailSearchField::Headers);
  struct Case {
    std::vector<SearchFilter> filters;
    std::string where;
    std::vector<std::string> params;
  } cases[] = {
      {{SearchFilter::number(SearchField::account_id(), SearchFilter::Comparison::Equal, 42)},
       " WHERE accid = $1",
       {"42"}},
      {{SearchFilter::number(SearchField::account_id(), SearchFilter::Comparison::Equal, 4294967296)},
       " WHERE accid = 4294967296",
       {}},
      {{SearchFilter::group(Group::Or), SearchFilter::text(subj, "a", SearchFilter::TextMatch::AllWords),
        SearchFilter::text(body, "b", SearchFilter::TextMatch::Unchanged), SearchFilter::group(Group::End)},
       " WHERE (subj @@ plainto_tsquery('simple', $1) OR body @@ phraseto_tsquery('simple', $2))",
       {"a", "b"}},
      {{SearchFilter::number(SearchField::account_id(), SearchFilter::Comparison::Greater, 1),
        SearchFilter::group(Group::Not),
        SearchFilter::number(SearchField::document_id(), SearchFilter::Comparison::Less, 5),
        SearchFilter::key(hdrs, "X-A", SearchFilter::KeyMatch::Present), SearchFilter::group(Group::End)},
       " WHERE accid > $1 AND NOT (docid < $2 OR hdrs ? $3)",
       {"1", "5", "X-A"}},
      {{SearchFilter::key(hdrs, "Subject", SearchFilter::KeyMatch::Contains, "hi"),
        SearchFilter::text(SearchField::contact(search::ContactSearchField::Kind), "ind",
                           SearchFilter::TextMatch::AllPrefixes)},
       " WHERE hdrs ->> $1 ILIKE '%' || $2 || '%' AND kind LIKE $3 || '%'",
       {"Subject", "hi", "ind"}},
      {{}, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<SearchParam> params;
    EXPECT_EQ(compile_where(c.filters, params), c.where);
    EXPECT_EQ(texts_of(params), c.params) << c.where;
  }
  std::vector<SearchParam> params;
  EXPECT_EQ(compile_where({SearchFilter::text(subj, "ab", SearchFilter::TextMatch::AllPrefixes)}, params),
            " WHERE subj @@ to_tsquery('simple', coalesce(nullif(array_to_string(tsvector_to_array("
            "to_tsvector('simple', $1)), ':* & '), '') || ':*', ''))");
}

TEST(PostgresSearchSql, SetUpStatements) {
  const auto statements = search_setup_statements();
  ASSERT_EQ(statements.size(), 32u);
  EXPECT_EQ(statements[0].rfind("CREATE TABLE IF NOT EXISTS s_email (accid INTEGER NOT NULL, docid INTEGER NOT NULL, "
                                "fadr TSVECTOR, ", 0),
            0u);
  EXPECT_NE(std::find(statements.begin(), statements.end(),
                      "CREATE TABLE IF NOT EXISTS s_file (accid INTEGER NOT NULL, docid INTEGER NOT NULL, body "
                      "TSVECTOR, PRIMARY KEY (accid, docid))"),
            statements.end());
  for (const char* index : {"CREATE INDEX IF NOT EXISTS gin_s_email_fadr ON s_email USING GIN(fadr)",
                            "CREATE INDEX IF NOT EXISTS idx_s_card_kind ON s_card(kind)",
                            "CREATE INDEX IF NOT EXISTS idx_s_trace_etyp ON s_trace(etyp)",
                            "CREATE INDEX IF NOT EXISTS gin_s_trace_kwds ON s_trace USING GIN(kwds)"}) {
    EXPECT_NE(std::find(statements.begin(), statements.end(), index), statements.end()) << index;
  }
}

class PostgresSearchTables : public ::testing::Test {
 protected:
  void SetUp() override {
    if (db_.missing) {
      if (tw::testing::in_ci()) FAIL() << *db_.missing;
      GTEST_SKIP() << *db_.missing;
    }
    store_ = db_.open_with_tables();
    auto c = platform::sql::PgConnection::connect(connect_params(db_.settings()));
    ASSERT_TRUE(c) << c.error().text;
    admin_.emplace(std::move(*c));
  }

  int count(const std::string& sql) {
    auto r = admin_->simple_query(sql);
    EXPECT_TRUE(r) << r.error().text;
    return r ? std::stoi(std::string(*r->row(0).text(0))) : -1;
  }

  testing::TestDatabase db_;
  std::shared_ptr<PostgresStore> store_;
  std::optional<platform::sql::PgConnection> admin_;
};

TEST_F(PostgresSearchTables, FiveTablesAndTwentySevenIndexesOnce) {
  const std::string tables = "SELECT count(*) FROM pg_tables WHERE tablename LIKE 's\\_%'";
  const std::string indexes =
      "SELECT count(*) FROM pg_indexes WHERE tablename LIKE 's\\_%' AND indexname NOT LIKE '%_pkey'";
  ASSERT_TRUE(store_->create_search_tables());
  EXPECT_EQ(count(tables), 5);
  EXPECT_EQ(count(indexes), 27);
  ASSERT_TRUE(store_->create_search_tables());
  EXPECT_EQ(count(tables), 5);
  EXPECT_EQ(count(indexes), 27);

  ASSERT_TRUE(admin_->simple_query("DROP TABLE s_card"));
  ASSERT_TRUE(store_->create_search_tables());
  EXPECT_EQ(count(indexes), 27);
}

TEST_F(PostgresSearchTables, UnindexDeletesTheSelectedRowsAndRefusesNoFilter) {
  ASSERT_TRUE(store_->create_search_tables());
  ASSERT_TRUE(admin_->simple_query(
      "INSERT INTO s_email (accid, docid, subj) VALUES (42, 1, to_tsvector('simple', 'hello world')), "
      "(42, 2, NULL), (43, 1, to_tsvector('simple', 'hello'))"));
  const auto account = [](uint64_t id) {
    return SearchFilter::number(SearchField::account_id(), SearchFilter::Comparison::Equal, id);
  };
  auto none = store_->unindex(SearchIndex::Email, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(store::testing::event_name(none.error()), "store.unexpected-error");
  EXPECT_EQ(count("SELECT count(*) FROM s_email"), 3);

  auto words = store_->unindex(
      SearchIndex::Email,
      {account(43), SearchFilter::text(SearchField::email(EmailSearchField::Subject), "hello",
                                       SearchFilter::TextMatch::AllWords)});
  ASSERT_TRUE(words) << words.error().to_string();
  EXPECT_EQ(*words, 1u);
  auto wiped = store_->unindex(SearchIndex::Email, {account(42)});
  ASSERT_TRUE(wiped) << wiped.error().to_string();
  EXPECT_EQ(*wiped, 2u);
  EXPECT_EQ(count("SELECT count(*) FROM s_email"), 0);
}

TEST_F(PostgresSearchTables, ALockedTableIsTriedInShrinkingChunksThenFails) {
  ASSERT_TRUE(store_->create_search_tables());
  PostgresSettings s = db_.settings();
  s.options = "-c lock_timeout=20";
  auto impatient = PostgresStore::open(s);
  ASSERT_TRUE(admin_->simple_query("BEGIN; LOCK TABLE s_file IN ACCESS EXCLUSIVE MODE"));
  auto r = impatient->unindex(
      SearchIndex::Files, {SearchFilter::number(SearchField::account_id(), SearchFilter::Comparison::Equal, 1)});
  ASSERT_FALSE(r);
  EXPECT_EQ(store::testing::text_of(r.error(), trc::Key::Code), "55P03");
  ASSERT_TRUE(admin_->simple_query("ROLLBACK"));
}

}  // namespace
}  // namespace v1::store::postgres
