#include "v1/store/postgres/search_sql.h"

#include <fmt/format.h>

#include <limits>

namespace v1::store::postgres {
namespace {

using search::SearchField;
using search::SearchFilter;
using Family = SearchField::Family;

struct Column {
  std::string_view name;
  std::string_view type;
};

// The field columns of each table, in field order.
const std::vector<Column>& field_columns(SearchIndex index) {
  static const std::vector<Column> email = {{"fadr", "TSVECTOR"}, {"tadr", "TSVECTOR"}, {"cc", "TSVECTOR"},
                                            {"bcc", "TSVECTOR"},  {"subj", "TSVECTOR"}, {"body", "TSVECTOR"},
                                            {"atta", "TSVECTOR"}, {"hdrs", "JSONB"}};
  static const std::vector<Column> calendar = {
      {"titl", "TSVECTOR"}, {"dscd", "TSVECTOR"}, {"locn", "TSVECTOR"}, {"ownr", "TSVECTOR"}, {"atnd", "TSVECTOR"}};
  static const std::vector<Column> contacts = {{"mmbr", "TSVECTOR"}, {"kind", "TEXT"},     {"name", "TSVECTOR"},
                                               {"nick", "TSVECTOR"}, {"orgn", "TSVECTOR"}, {"eml", "TSVECTOR"},
                                               {"phon", "TSVECTOR"}, {"olsv", "TSVECTOR"}, {"addr", "TSVECTOR"},
                                               {"note", "TSVECTOR"}};
  static const std::vector<Column> file = {{"body", "TSVECTOR"}};
  static const std::vector<Column> tracing = {{"etyp", "BIGINT"}, {"qid", "BIGINT"}, {"kwds", "TSVECTOR"}};
  switch (index) {
    case SearchIndex::Email: return email;
    case SearchIndex::Calendar: return calendar;
    case SearchIndex::Contacts: return contacts;
    case SearchIndex::Files: return file;
    case SearchIndex::Tracing: return tracing;
  }
  return email;
}

// The column of a field and its class.
enum class Kind : uint8_t { Int32, Int64, TextSearch, Plain, Headers };

struct FieldColumn {
  std::string name;
  Kind kind;
};

FieldColumn column_of(SearchField f) {
  switch (f.family()) {
    case Family::AccountId: return {"accid", Kind::Int32};
    case Family::DocumentId: return {"docid", Kind::Int32};
    case Family::Id: return {"id", Kind::Int64};
    case Family::Email: {
      const Column& c = field_columns(SearchIndex::Email).at(f.variant());
      return {std::string(c.name), c.type == "JSONB" ? Kind::Headers : Kind::TextSearch};
    }
    case Family::Calendar: return {std::string(field_columns(SearchIndex::Calendar).at(f.variant()).name), Kind::TextSearch};
    case Family::Contact: {
      const Column& c = field_columns(SearchIndex::Contacts).at(f.variant());
      return {std::string(c.name), c.type == "TEXT" ? Kind::Plain : Kind::TextSearch};
    }
    case Family::File: return {"body", Kind::TextSearch};
    case Family::Tracing: {
      const Column& c = field_columns(SearchIndex::Tracing).at(f.variant());
      return {std::string(c.name), c.type == "BIGINT" ? Kind::Int64 : Kind::TextSearch};
    }
  }
  return {"accid", Kind::Int32};
}

}  // namespace

std::string_view search_table(SearchIndex index) {
  switch (index) {
    case SearchIndex::Email: return "s_email";
    case SearchIndex::Calendar: return "s_cal";
    case SearchIndex::Contacts: return "s_card";
    case SearchIndex::Files: return "s_file";
    case SearchIndex::Tracing: return "s_trace";
  }
  return "s_email";
}

std::vector<std::string> search_setup_statements() {
  std::vector<std::string> out;
  for (SearchIndex index : {SearchIndex::Email, SearchIndex::Calendar, SearchIndex::Contacts, SearchIndex::Files,
                            SearchIndex::Tracing}) {
    const std::string_view table = search_table(index);
    const bool tracing = index == SearchIndex::Tracing;
    std::string create = fmt::format("CREATE TABLE IF NOT EXISTS {} (", table);
    create += tracing ? "id BIGINT NOT NULL, " : "accid INTEGER NOT NULL, docid INTEGER NOT NULL, ";
    for (const Column& c : field_columns(index)) create += fmt::format("{} {}, ", c.name, c.type);
    create += tracing ? "PRIMARY KEY (id))" : "PRIMARY KEY (accid, docid))";
    out.push_back(std::move(create));
    for (const Column& c : field_columns(index)) {
      if (c.type == "TSVECTOR" || c.type == "JSONB") {
        out.push_back(fmt::format("CREATE INDEX IF NOT EXISTS gin_{0}_{1} ON {0} USING GIN({1})", table, c.name));
      } else {
        out.push_back(fmt::format("CREATE INDEX IF NOT EXISTS idx_{0}_{1} ON {0}({1})", table, c.name));
      }
    }
  }
  return out;
}

std::string compile_where(const std::vector<SearchFilter>& filters, std::vector<SearchParam>& params) {
  if (filters.empty()) return {};
  struct Level {
    bool is_and;
    bool first;
  };
  std::vector<Level> stack;
  Level current{true, true};
  std::string out = " WHERE ";
  auto separate = [&] {
    if (!current.first) out += current.is_and ? " AND " : " OR ";
    current.first = false;
  };
  auto param = [&](std::string text) {
    params.push_back(SearchParam{std::move(text)});
    return params.size();
  };
  for (const SearchFilter& f : filters) {
    if (const auto* g = std::get_if<SearchFilter::Group>(&f.item)) {
      if (*g == SearchFilter::Group::End) {
        if (stack.empty()) {
          current = Level{true, true};
        } else {
          current = stack.back();
          stack.pop_back();
        }
        out += ")";
        continue;
      }
      separate();
      stack.push_back(current);
      out += *g == SearchFilter::Group::Not ? "NOT (" : "(";
      current = Level{*g == SearchFilter::Group::And, true};
      continue;
    }
    separate();
    if (const auto* n = std::get_if<SearchFilter::Number>(&f.item)) {
      const FieldColumn col = column_of(n->field);
      const char* cmp = n->comparison == SearchFilter::Comparison::Less    ? "<"
                        : n->comparison == SearchFilter::Comparison::Equal ? "="
                                                                           : ">";
      const bool fits = (col.kind == Kind::Int32 && n->value <= uint64_t{std::numeric_limits<int32_t>::max()}) ||
                        (col.kind == Kind::Int64 && n->value <= uint64_t{std::numeric_limits<int64_t>::max()});
      if (fits) {
        out += fmt::format("{} {} ${}", col.name, cmp, param(std::to_string(n->value)));
      } else {
        out += fmt::format("{} {} {}", col.name, cmp, n->value);
      }
    } else if (const auto* t = std::get_if<SearchFilter::Text>(&f.item)) {
      const FieldColumn col = column_of(t->field);
      const std::size_t n = param(t->text);
      if (col.kind != Kind::TextSearch) {
        out += t->match == SearchFilter::TextMatch::AllPrefixes ? fmt::format("{} LIKE ${} || '%'", col.name, n)
                                                                : fmt::format("{} = ${}", col.name, n);
      } else if (t->match == SearchFilter::TextMatch::AllPrefixes) {
        out += fmt::format(
            "{} @@ to_tsquery('simple', coalesce(nullif(array_to_string(tsvector_to_array(to_tsvector('simple', "
            "${})), ':* & '), '') || ':*', ''))",
            col.name, n);
      } else {
        const char* fn = t->match == SearchFilter::TextMatch::Unchanged ? "phraseto_tsquery" : "plainto_tsquery";
        out += fmt::format("{} @@ {}('simple', ${})", col.name, fn, n);
      }
    } else if (const auto* k = std::get_if<SearchFilter::Key>(&f.item)) {
      const FieldColumn col = column_of(k->field);
      const std::size_t name = param(k->key);
      switch (k->match) {
        case SearchFilter::KeyMatch::Equal:
          out += fmt::format("{} ->> ${} = ${}", col.name, name, param(k->value));
          break;
        case SearchFilter::KeyMatch::Contains:
          out += fmt::format("{} ->> ${} ILIKE '%' || ${} || '%'", col.name, name, param(k->value));
          break;
        case SearchFilter::KeyMatch::Present: out += fmt::format("{} ? ${}", col.name, name); break;
      }
    }
  }
  return out;
}

}  // namespace v1::store::postgres
