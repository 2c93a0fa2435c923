// The PostgreSQL search tables (one per search index) and the SQL of their
// set-up and of deleting rows by search filters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "v1/store/search/search_field.h"
#include "v1/store/search/search_filter.h"
#include "v1/store/value_class.h"

namespace v1::store::postgres {

// "s_email", "s_cal", "s_card", "s_file", "s_trace".
std::string_view search_table(SearchIndex index);

// The statements that create the five tables and their 27 indexes when
// missing, in the order they run.
std::vector<std::string> search_setup_statements();

// A parameter of a compiled filter: a text, or an integer of a 32-bit or a
// 64-bit column (bound as its decimal text).
struct SearchParam {
  std::string text;
};

// The WHERE clause of `filters` (empty without conditions) with its
// parameters numbered from 1. Text conditions carry no language here, so
// they use the "simple" text-search configuration.
std::string compile_where(const std::vector<search::SearchFilter>& filters, std::vector<SearchParam>& params);

}  // namespace v1::store::postgres
