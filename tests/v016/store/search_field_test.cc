#include "v016/store/search_field.h"

#include <gtest/gtest.h>

namespace v016::store {
namespace {

using generic::nlp::Language;

TEST(SearchField, ColumnNames) {
  const std::pair<SearchField, std::string_view> cases[] = {
      {SearchField::account_id(), "accid"},
      {SearchField::document_id(), "docid"},
      {SearchField::id(), "id"},
      {SearchField::email(EmailSearchField::From), "fadr"},
      {SearchField::email(EmailSearchField::Body), "body"},
      {SearchField::email(EmailSearchField::Headers), "hdrs"},
      {SearchField::calendar(CalendarSearchField::Description), "dscd"},
      {SearchField::calendar(CalendarSearchField::Uid), "uid"},
      {SearchField::contact(ContactSearchField::Name), "name"},
      {SearchField::contact(ContactSearchField::Email), "eml"},
      {SearchField::contact(ContactSearchField::OnlineService), "olsv"},
      {SearchField::file(FileSearchField::Name), "name"},
      {SearchField::file(FileSearchField::Content), "body"},
      {SearchField::tracing(TracingSearchField::Keywords), "kwds"},
      {SearchField::tracing(TracingSearchField::QueueId), "qid"},
  };
  for (auto [field, column] : cases) EXPECT_EQ(SearchField::column_name(field), column) << column;
}

TEST(SearchField, DiagnosticForms) {
  const std::pair<SearchField, std::string_view> cases[] = {
      {SearchField::account_id(), "AccountId"},
      {SearchField::email(EmailSearchField::Subject), "Email(Subject)"},
      {SearchField::calendar(CalendarSearchField::Start), "Calendar(Start)"},
      {SearchField::contact(ContactSearchField::OnlineService), "Contact(OnlineService)"},
      {SearchField::file(FileSearchField::Content), "File(Content)"},
      {SearchField::tracing(TracingSearchField::QueueId), "Tracing(QueueId)"},
  };
  for (auto [field, form] : cases) EXPECT_EQ(generic::trc::diag_string(field), form);
}

std::string value_form(const SearchValue& v) {
  generic::trc::DiagWriter w;
  diag(w, v);
  return w.take();
}

TEST(SearchValue, DiagnosticForms) {
  EXPECT_EQ(value_form(SearchText{Language::German, "text"}), R"(Text { language: German, value: "text" })");
  EXPECT_EQ(value_form(VecMap{{{"key", "value"}}}), R"(KeyValues(VecMap { inner: [("key", "value")] }))");
  EXPECT_EQ(value_form(int64_t{-5}), "Int(-5)");
  EXPECT_EQ(value_form(uint64_t{5}), "Uint(5)");
  EXPECT_EQ(value_form(true), "Boolean(true)");
}

TEST(SearchFilter, DiagnosticFormsAndTheUnsupportedMessage) {
  auto op = SearchFilter::condition(SearchField::email(EmailSearchField::From), SearchOperator::Contains,
                                    SearchText{Language::English, "x"});
  EXPECT_EQ(generic::trc::diag_string(op),
            R"(Operator { field: Email(From), op: Contains, value: Text { language: English, value: "x" } })");
  EXPECT_EQ(unsupported_unindex_filter(SearchFilter::marker(SearchFilter::Marker::And)),
            "Unsupported unindex filter And");
  EXPECT_EQ(generic::trc::diag_string(SearchFilter::document_set({3, 1})), "DocumentSet([1, 3])");
  std::set<uint32_t> many;
  for (uint32_t i = 10; i < 40; ++i) many.insert(i);
  EXPECT_EQ(generic::trc::diag_string(SearchFilter::document_set(many)),
            "DocumentSet(DocumentSet { len: 30, min: 10, max: 39 })");
  EXPECT_EQ(search_operator_name(SearchOperator::GreaterEqualThan), "GreaterEqualThan");
}

}  // namespace
}  // namespace v016::store
