#include "platform/json/json.h"
#include "v1/store/search/elastic.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace v1::store::search {
namespace {

using platform::json::Json;
using Family = SearchField::Family;

constexpr uint64_t kMaxI64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

enum class Mapping { Integer, Long, TextWithKeyword, Object, Text };

Mapping mapping_of(SearchField f) {
  switch (f.family()) {
    case Family::AccountId:
    case Family::DocumentId: return Mapping::Integer;
    case Family::Id: return Mapping::Long;
    case Family::Email:
      switch (static_cast<EmailSearchField>(f.variant())) {
        case EmailSearchField::From:
        case EmailSearchField::To:
        case EmailSearchField::Subject: return Mapping::TextWithKeyword;
        case EmailSearchField::Headers: return Mapping::Object;
        default: return Mapping::Text;
      }
    case Family::Tracing:
      return f.variant() == static_cast<uint8_t>(TracingSearchField::Keywords) ? Mapping::Text : Mapping::Long;
    case Family::Calendar:
    case Family::Contact:
    case Family::File: return Mapping::Text;
  }
  return Mapping::Text;
}

Json single(std::string_view kind, const std::string& key, Json body) {
  Json inner = Json::object();
  inner[key] = std::move(body);
  Json out = Json::object();
  out[std::string(kind)] = std::move(inner);
  return out;
}

Json all_words(const std::string& name, const std::string& text) {
  return single("match", name, Json{{"operator", "and"}, {"query", text}});
}

Json text_clause(const SearchFilter::Text& c) {
  const std::string name(c.field.name());
  const Mapping m = mapping_of(c.field);
  const bool analysed = m == Mapping::Text || m == Mapping::TextWithKeyword;
  switch (c.match) {
    case SearchFilter::TextMatch::Unchanged:
      return analysed ? single("match_phrase", name, c.text) : single("term", name, c.text);
    case SearchFilter::TextMatch::AllWords:
      return analysed ? all_words(name, c.text) : single("term", name, c.text);
    case SearchFilter::TextMatch::AllPrefixes:
      return analysed ? single("match_phrase_prefix", name, c.text) : single("prefix", name, c.text);
  }
  return single("match_phrase", name, c.text);
}

Json range(const std::string& name, std::string_view op, uint64_t value) {
  return single("range", name, Json{{std::string(op), value}});
}

Json number_clause(const SearchFilter::Number& c) {
  const std::string name(c.field.name());
  const bool above = c.value > kMaxI64;
  const uint64_t v = above ? kMaxI64 : c.value;
  switch (c.comparison) {
    case SearchFilter::Comparison::Less: return range(name, above ? "lte" : "lt", v);
    case SearchFilter::Comparison::Greater: return range(name, "gt", v);
    case SearchFilter::Comparison::Equal: return above ? range(name, "gt", v) : single("term", name, v);
  }
  return single("term", name, v);
}

Json key_clause(const SearchFilter::Key& c) {
  const std::string dotted = fmt::format("{}.{}", c.field.name(), c.key);
  switch (c.match) {
    case SearchFilter::KeyMatch::Equal:
      return single("term", fmt::format("{}.{}.keyword", c.field.name(), c.key), c.value);
    case SearchFilter::KeyMatch::Contains: return all_words(dotted, c.value);
    case SearchFilter::KeyMatch::Present: return Json{{"exists", Json{{"field", dotted}}}};
  }
  return Json{{"exists", Json{{"field", dotted}}}};
}

struct Level {
  SearchFilter::Group kind;
  std::vector<Json> clauses;
};

Json close(Level level) {
  std::string_view occur = "must";
  if (level.kind == SearchFilter::Group::Or) occur = "should";
  if (level.kind == SearchFilter::Group::Not) occur = "must_not";
  return single("bool", std::string(occur), Json(std::move(level.clauses)));
}

}  // namespace

Json field_mapping(SearchField field) {
  switch (mapping_of(field)) {
    case Mapping::Integer: return Json{{"type", "integer"}};
    case Mapping::Long: return Json{{"type", "long"}};
    case Mapping::TextWithKeyword:
      return Json{{"fields", Json{{"keyword", Json{{"type", "keyword"}}}}}, {"type", "text"}};
    case Mapping::Object: return Json{{"enabled", true}, {"type", "object"}};
    case Mapping::Text: return Json{{"type", "text"}};
  }
  return Json{{"type", "text"}};
}

Result<Json> build_query(std::span<const SearchFilter> filters) {
  if (filters.empty()) return Json{{"match_all", Json::object()}};
  std::vector<Level> stack;
  Level current{SearchFilter::Group::And, {}};
  // Closes the innermost group into its parent; an empty group adds nothing.
  auto pop = [&] {
    Level closed = std::move(current);
    current = std::move(stack.back());
    stack.pop_back();
    if (!closed.clauses.empty()) current.clauses.push_back(close(std::move(closed)));
  };
  for (const SearchFilter& f : filters) {
    if (const auto* t = std::get_if<SearchFilter::Text>(&f.item)) {
      current.clauses.push_back(text_clause(*t));
    } else if (const auto* n = std::get_if<SearchFilter::Number>(&f.item)) {
      current.clauses.push_back(number_clause(*n));
    } else if (const auto* k = std::get_if<SearchFilter::Key>(&f.item)) {
      current.clauses.push_back(key_clause(*k));
    } else if (const SearchFilter::Group g = std::get<SearchFilter::Group>(f.item); g == SearchFilter::Group::End) {
      if (!stack.empty()) pop();
    } else {
      stack.push_back(std::move(current));
      current = Level{g, {}};
    }
  }
  while (!stack.empty()) pop();
  if (current.clauses.empty()) {
    return std::unexpected(Error(trc::StoreEvent::ElasticsearchError).reason("Search filters hold no condition"));
  }
  if (current.clauses.size() == 1) return std::move(current.clauses.front());
  return close(std::move(current));
}

}  // namespace v1::store::search
