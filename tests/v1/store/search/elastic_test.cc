#include "platform/json/json.h"
#include "v1/store/search/elastic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/store/error_helpers.h"

namespace v1::store::search {
namespace {

using F = SearchFilter;
using E = EmailSearchField;

TEST(SearchField, NamesAndMappings) {
  const std::string text = R"({"type":"text"})";
  const std::string keyword = R"({"fields":{"keyword":{"type":"keyword"}},"type":"text"})";
  struct Case {
    SearchField field;
    std::string_view name;
    std::string mapping;
  };
  const Case cases[] = {
      {SearchField::account_id(), "acc_id", R"({"type":"integer"})"},
      {SearchField::document_id(), "doc_id", R"({"type":"integer"})"},
      {SearchField::id(), "id", R"({"type":"long"})"},
      {SearchField::email(E::From), "from", keyword},
      {SearchField::email(E::To), "to", keyword},
      {SearchField::email(E::Cc), "cc", text},
      {SearchField::email(E::Bcc), "bcc", text},
      {SearchField::email(E::Subject), "subj", keyword},
      {SearchField::email(E::Body), "body", text},
      {SearchField::email(E::Attachment), "attach", text},
      {SearchField::email(E::Headers), "headers", R"({"enabled":true,"type":"object"})"},
      {SearchField::calendar(CalendarSearchField::Title), "title", text},
      {SearchField::calendar(CalendarSearchField::Description), "desc", text},
      {SearchField::calendar(CalendarSearchField::Location), "loc", text},
      {SearchField::calendar(CalendarSearchField::Owner), "owner", text},
      {SearchField::calendar(CalendarSearchField::Attendee), "attendee", text},
      {SearchField::contact(ContactSearchField::Member), "member", text},
      {SearchField::contact(ContactSearchField::Kind), "kind", text},
      {SearchField::contact(ContactSearchField::Name), "name", text},
      {SearchField::contact(ContactSearchField::Nickname), "nick", text},
      {SearchField::contact(ContactSearchField::Organization), "org", text},
      {SearchField::contact(ContactSearchField::Email), "email", text},
      {SearchField::contact(ContactSearchField::Phone), "phone", text},
      {SearchField::contact(ContactSearchField::OnlineService), "online", text},
      {SearchField::contact(ContactSearchField::Address), "addr", text},
      {SearchField::contact(ContactSearchField::Note), "note", text},
      {SearchField::file(), "content", text},
      {SearchField::tracing(TracingSearchField::EventType), "ev_type", R"({"type":"long"})"},
      {SearchField::tracing(TracingSearchField::QueueId), "queue_id", R"({"type":"long"})"},
      {SearchField::tracing(TracingSearchField::Keywords), "keywords", text},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field.name(), c.name);
    EXPECT_EQ(field_mapping(c.field).dump(), c.mapping) << c.name;
  }
}

std::string query(std::vector<SearchFilter> filters) {
  auto q = build_query(filters);
  if (!q) return "<error " + store::testing::text_of(q.error(), trc::Key::Reason) + ">";
  return q->dump();
}

TEST(ElasticQuery, Clauses) {
  const auto subj = SearchField::email(E::Subject);
  const auto headers = SearchField::email(E::Headers);
  const auto acc = SearchField::account_id();
  const auto queue = SearchField::tracing(TracingSearchField::QueueId);
  struct Case {
    std::vector<SearchFilter> filters;
    std::string json;
  };
  const Case cases[] = {
      {{}, R"({"match_all":{}})"},
      {{F::number(acc, F::Comparison::Equal, 42)}, R"({"term":{"acc_id":42}})"},
      {{F::text(subj, "a b", F::TextMatch::Unchanged)}, R"({"match_phrase":{"subj":"a b"}})"},
      {{F::text(subj, "a b", F::TextMatch::AllWords)}, R"({"match":{"subj":{"operator":"and","query":"a b"}}})"},
      {{F::text(subj, "a b", F::TextMatch::AllPrefixes)}, R"({"match_phrase_prefix":{"subj":"a b"}})"},
      {{F::text(acc, "7", F::TextMatch::Unchanged)}, R"({"term":{"acc_id":"7"}})"},
      {{F::text(queue, "12", F::TextMatch::AllPrefixes)}, R"({"prefix":{"queue_id":"12"}})"},
      {{F::number(queue, F::Comparison::Less, 5)}, R"({"range":{"queue_id":{"lt":5}}})"},
      {{F::number(queue, F::Comparison::Greater, 5)}, R"({"range":{"queue_id":{"gt":5}}})"},
      // Numbers beyond the largest signed 64-bit value.
      {{F::number(queue, F::Comparison::Less, UINT64_MAX)},
       R"({"range":{"queue_id":{"lte":9223372036854775807}}})"},
      {{F::number(queue, F::Comparison::Greater, UINT64_MAX)},
       R"({"range":{"queue_id":{"gt":9223372036854775807}}})"},
      {{F::number(queue, F::Comparison::Equal, 9223372036854775808ULL)},
       R"({"range":{"queue_id":{"gt":9223372036854775807}}})"},
      {{F::number(queue, F::Comparison::Equal, 9223372036854775807ULL)},
       R"({"term":{"queue_id":9223372036854775807}})"},
      {{F::key(headers, "X-Spam", F::KeyMatch::Equal, "yes")}, R"({"term":{"headers.X-Spam.keyword":"yes"}})"},
      {{F::key(headers, "X-Spam", F::KeyMatch::Contains, "ye")},
       R"({"match":{"headers.X-Spam":{"operator":"and","query":"ye"}}})"},
      {{F::key(headers, "X-Spam", F::KeyMatch::Present)}, R"({"exists":{"field":"headers.X-Spam"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(query(c.filters), c.json);
}

TEST(ElasticQuery, Groups) {
  const auto acc = F::number(SearchField::account_id(), F::Comparison::Equal, 1);
  const auto doc = F::number(SearchField::document_id(), F::Comparison::Equal, 2);
  const auto And = F::group(F::Group::And), Or = F::group(F::Group::Or), Not = F::group(F::Group::Not),
             End = F::group(F::Group::End);
  const std::string a = R"({"term":{"acc_id":1}})";
  const std::string d = R"({"term":{"doc_id":2}})";
  struct Case {
    std::vector<SearchFilter> filters;
    std::string json;
  };
  const Case cases[] = {
      {{acc, doc}, R"({"bool":{"must":[)" + a + "," + d + "]}}"},
      {{acc, Or, acc, doc, End}, R"({"bool":{"must":[)" + a + R"(,{"bool":{"should":[)" + a + "," + d + "]}}]}}"},
      {{Not, acc, doc, End}, R"({"bool":{"must_not":[)" + a + "," + d + "]}}"},
      {{And, acc, End}, R"({"bool":{"must":[)" + a + "]}}"},
      // Empty groups add nothing; a stray End is ignored; an open group is closed at the end.
      {{acc, And, End}, a},
      {{End, acc}, a},
      {{Or, acc}, R"({"bool":{"should":[)" + a + "]}}"},
      {{Not, Or, End, End, acc}, a},
  };
  for (const Case& c : cases) EXPECT_EQ(query(c.filters), c.json);
}

TEST(ElasticQuery, FiltersWithoutAConditionAreRefused) {
  const auto Or = F::group(F::Group::Or), End = F::group(F::Group::End);
  auto q = build_query(std::vector<SearchFilter>{Or, End});
  ASSERT_FALSE(q);
  EXPECT_EQ(store::testing::event_name(q.error()), "store.elasticsearch-error");
  EXPECT_EQ(store::testing::text_of(q.error(), trc::Key::Reason), "Search filters hold no condition");
}

}  // namespace
}  // namespace v1::store::search
