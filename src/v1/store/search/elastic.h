// The Elasticsearch forms of version 1 search documents: the field mapping
// an index declares for each field, and the query a filter list becomes
// (used when documents are removed from an index by query).
//
// Mappings, by field:
//   integer            {"type": "integer"}     acc_id, doc_id
//   long               {"type": "long"}        id, ev_type, queue_id
//   text with keyword  {"fields": {"keyword": {"type": "keyword"}}, "type": "text"}
//                                              from, to, subj
//   object             {"enabled": true, "type": "object"}   headers
//   text               {"type": "text"}        every other field
//
// Query clauses, by filter (name: the field's attribute name; a key
// condition addresses "name.key"):
//   text, unchanged          {"match_phrase": {name: text}}
//   text, every word         {"match": {name: {"operator": "and", "query": text}}}
//   text, every word prefix  {"match_phrase_prefix": {name: text}}
//     on a field that is not text-mapped the first two are {"term": {name: text}}
//     and the third {"prefix": {name: text}}
//   number, less             {"range": {name: {"lt": v}}}
//   number, greater          {"range": {name: {"gt": v}}}
//   number, equal            {"term": {name: v}}
//     v is clamped to the largest signed 64-bit value M; above M, less
//     becomes "lte" M (every stored value is below v) and equal becomes
//     "gt" M (no stored value equals v)
//   key, equal               {"term": {"name.key.keyword": value}}
//   key, contains            {"match": {"name.key": {"operator": "and", "query": value}}}
//   key, present             {"exists": {"field": "name.key"}}
//   And / Or / Not group     {"bool": {"must" / "should" / "must_not": [clauses]}}
//     an empty group adds no clause; End with no open group is ignored;
//     groups still open at the end are closed there
// The top level: no filter at all {"match_all": {}}; one clause that clause;
// several {"bool": {"must": [clauses]}}.
#pragma once

#include <expected>
#include <span>

#include "platform/json/json_fwd.h"
#include "v1/store/search/search_field.h"
#include "v1/store/search/search_filter.h"
#include "v1/store/store_error.h"

namespace v1::store::search {

platform::json::Json field_mapping(SearchField field);

// The query of `filters`. Filters whose groups hold no condition at all
// are refused with "store.elasticsearch-error" rather than turned into a
// query that matches every document.
Result<platform::json::Json> build_query(std::span<const SearchFilter> filters);

}  // namespace v1::store::search
