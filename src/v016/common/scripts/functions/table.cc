#include <array>
#include <string_view>

#include "v016/common/scripts/functions/functions.h"

namespace v016::common::scripts::functions {

namespace {

struct Builtin {
  std::string_view name;
  sieve::Operation op;
  std::uint32_t args;
};

// Table order is part of every compiled script: never reorder.
constexpr std::array<Builtin, 66> kBuiltins = {{
    {"trim", fn_trim, 1},
    {"trim_start", fn_trim_start, 1},
    {"trim_end", fn_trim_end, 1},
    {"len", fn_len, 1},
    {"count", fn_count, 1},
    {"is_empty", fn_is_empty, 1},
    {"is_number", fn_is_number, 1},
    {"is_ascii", fn_is_ascii, 1},
    {"to_lowercase", fn_to_lowercase, 1},
    {"to_uppercase", fn_to_uppercase, 1},
    {"detect_language", fn_detect_language, 1},
    {"is_email", fn_is_email, 1},
    {"thread_name", fn_thread_name, 1},
    {"html_to_text", fn_html_to_text, 1},
    {"is_uppercase", fn_is_uppercase, 1},
    {"is_lowercase", fn_is_lowercase, 1},
    {"has_digits", fn_has_digits, 1},
    {"count_spaces", fn_count_spaces, 1},
    {"count_uppercase", fn_count_uppercase, 1},
    {"count_lowercase", fn_count_lowercase, 1},
    {"count_chars", fn_count_chars, 1},
    {"dedup", fn_dedup, 1},
    {"lines", fn_lines, 1},
    {"is_header_utf8_valid", fn_is_header_utf8_valid, 1},
    {"img_metadata", fn_img_metadata, 1},
    {"is_ip_addr", fn_is_ip_addr, 1},
    {"is_ipv4_addr", fn_is_ipv4_addr, 1},
    {"is_ipv6_addr", fn_is_ipv6_addr, 1},
    {"ip_reverse_name", fn_ip_reverse_name, 1},
    {"is_ip_in_cidr", fn_is_ip_in_cidr, 2},
    {"winnow", fn_winnow, 1},
    {"has_zwsp", fn_has_zwsp, 1},
    {"has_obscured", fn_has_obscured, 1},
    {"is_mixed_charset", fn_is_mixed_charset, 1},
    {"puny_decode", fn_puny_decode, 1},
    {"unicode_skeleton", fn_unicode_skeleton, 1},
    {"cure_text", fn_cure_text, 1},
    {"detect_file_type", fn_detect_file_type, 1},
    {"sort", fn_sort, 2},
    {"email_part", fn_email_part, 2},
    {"eq_ignore_case", fn_eq_ignore_case, 2},
    {"contains", fn_contains, 2},
    {"contains_ignore_case", fn_contains_ignore_case, 2},
    {"starts_with", fn_starts_with, 2},
    {"ends_with", fn_ends_with, 2},
    {"received_part", fn_received_part, 2},
    {"cosine_similarity", fn_cosine_similarity, 2},
    {"jaccard_similarity", fn_jaccard_similarity, 2},
    {"levenshtein_distance", fn_levenshtein_distance, 2},
    {"uri_part", fn_uri_part, 2},
    {"substring", fn_substring, 3},
    {"split", fn_split, 2},
    {"rsplit", fn_rsplit, 2},
    {"split_once", fn_split_once, 2},
    {"rsplit_once", fn_rsplit_once, 2},
    {"split_n", fn_split_n, 3},
    {"strip_prefix", fn_strip_prefix, 2},
    {"strip_suffix", fn_strip_suffix, 2},
    {"is_intersect", fn_is_intersect, 2},
    {"hash", fn_hash, 2},
    {"is_encoding_problem", fn_is_encoding_problem, 0},
    {"is_attachment", fn_is_attachment, 0},
    {"is_body", fn_is_body, 0},
    {"var_names", fn_var_names, 0},
    {"attachment_name", fn_attachment_name, 0},
    {"mime_part_len", fn_mime_part_len, 0},
}};

constexpr std::array<std::string_view, 43> kReduced = {
    "trim", "trim_start", "trim_end", "len", "count", "is_empty", "is_number", "is_ascii", "to_lowercase",
    "to_uppercase", "is_email", "thread_name", "html_to_text", "is_uppercase", "is_lowercase", "has_digits",
    "count_spaces", "count_uppercase", "count_lowercase", "count_chars", "dedup", "lines", "is_ip_addr",
    "is_ipv4_addr", "is_ipv6_addr", "winnow", "sort", "email_part", "eq_ignore_case", "contains",
    "contains_ignore_case", "starts_with", "ends_with", "uri_part", "substring", "split", "rsplit", "split_once",
    "rsplit_once", "split_n", "strip_prefix", "strip_suffix", "is_intersect"};

struct External {
  std::string_view name;
  std::uint32_t n;
  std::uint32_t args;
};

constexpr std::array<External, 13> kExternals = {{
    {"query", 2, 3},
    {"exec", 3, 2},
    {"key_exists", 4, 2},
    {"key_get", 5, 2},
    {"key_set", 6, 4},
    {"is_local_domain", 7, 1},
    {"dns_query", 8, 2},
    {"dns_exists", 9, 2},
    {"http_header", 10, 4},
    {"add_header", 11, 2},
    {"tokenize", 12, 2},
    {"domain_part", 13, 2},
    {"llm_prompt", 14, 3},
}};

}  // namespace

sieve::FunctionMap build_table() {
  auto map = sieve::FunctionMap::new_map();
  for (const auto& b : kBuiltins) map.with_function(b.name, b.op, b.args);
  return map;
}

sieve::FunctionMap build_full_table() {
  auto map = build_table();
  for (const auto& e : kExternals) map.with_external_function(e.name, e.n, e.args);
  return map;
}

sieve::FunctionMap build_reduced_table() {
  auto map = sieve::FunctionMap::new_map();
  for (std::string_view name : kReduced)
    for (const auto& b : kBuiltins)
      if (b.name == name) map.with_function(b.name, b.op, b.args);
  map.with_external_function("llm_prompt", 14, 3);
  return map;
}

}  // namespace v016::common::scripts::functions
