// The version 0.16 script function table: the built-in functions that
// Sieve scripts call by name, in the order that fixes their identifiers.
#pragma once

#include <vector>

#include "v016/sieve/function_map.h"

namespace v016::common::scripts::functions {

using sieve::Context;
using sieve::Variable;

// The 66 built-in functions, identifiers 0 to 65.
sieve::FunctionMap build_table();

// The full table with the server's external functions added.
sieve::FunctionMap build_full_table();

// The reduced table of the second compiler: 43 of the built-in functions in
// the same relative order, then `llm_prompt`.
sieve::FunctionMap build_reduced_table();

// The bodies.
Variable fn_trim(const Context&, std::vector<Variable>);
Variable fn_trim_start(const Context&, std::vector<Variable>);
Variable fn_trim_end(const Context&, std::vector<Variable>);
Variable fn_len(const Context&, std::vector<Variable>);
Variable fn_count(const Context&, std::vector<Variable>);
Variable fn_is_empty(const Context&, std::vector<Variable>);
Variable fn_is_number(const Context&, std::vector<Variable>);
Variable fn_is_ascii(const Context&, std::vector<Variable>);
Variable fn_to_lowercase(const Context&, std::vector<Variable>);
Variable fn_to_uppercase(const Context&, std::vector<Variable>);
Variable fn_is_email(const Context&, std::vector<Variable>);
Variable fn_is_uppercase(const Context&, std::vector<Variable>);
Variable fn_is_lowercase(const Context&, std::vector<Variable>);
Variable fn_has_digits(const Context&, std::vector<Variable>);
Variable fn_count_spaces(const Context&, std::vector<Variable>);
Variable fn_count_uppercase(const Context&, std::vector<Variable>);
Variable fn_count_lowercase(const Context&, std::vector<Variable>);
Variable fn_count_chars(const Context&, std::vector<Variable>);
Variable fn_dedup(const Context&, std::vector<Variable>);
Variable fn_lines(const Context&, std::vector<Variable>);
Variable fn_is_ip_addr(const Context&, std::vector<Variable>);
Variable fn_is_ipv4_addr(const Context&, std::vector<Variable>);
Variable fn_is_ipv6_addr(const Context&, std::vector<Variable>);
Variable fn_ip_reverse_name(const Context&, std::vector<Variable>);
Variable fn_is_ip_in_cidr(const Context&, std::vector<Variable>);
Variable fn_winnow(const Context&, std::vector<Variable>);
Variable fn_has_zwsp(const Context&, std::vector<Variable>);
Variable fn_has_obscured(const Context&, std::vector<Variable>);
Variable fn_sort(const Context&, std::vector<Variable>);
Variable fn_email_part(const Context&, std::vector<Variable>);
Variable fn_eq_ignore_case(const Context&, std::vector<Variable>);
Variable fn_contains(const Context&, std::vector<Variable>);
Variable fn_contains_ignore_case(const Context&, std::vector<Variable>);
Variable fn_starts_with(const Context&, std::vector<Variable>);
Variable fn_ends_with(const Context&, std::vector<Variable>);
Variable fn_cosine_similarity(const Context&, std::vector<Variable>);
Variable fn_jaccard_similarity(const Context&, std::vector<Variable>);
Variable fn_levenshtein_distance(const Context&, std::vector<Variable>);
Variable fn_substring(const Context&, std::vector<Variable>);
Variable fn_split(const Context&, std::vector<Variable>);
Variable fn_rsplit(const Context&, std::vector<Variable>);
Variable fn_split_once(const Context&, std::vector<Variable>);
Variable fn_rsplit_once(const Context&, std::vector<Variable>);
Variable fn_split_n(const Context&, std::vector<Variable>);
Variable fn_strip_prefix(const Context&, std::vector<Variable>);
Variable fn_strip_suffix(const Context&, std::vector<Variable>);
Variable fn_is_intersect(const Context&, std::vector<Variable>);
Variable fn_hash(const Context&, std::vector<Variable>);
Variable fn_puny_decode(const Context&, std::vector<Variable>);
Variable fn_is_mixed_charset(const Context&, std::vector<Variable>);
Variable fn_unicode_skeleton(const Context&, std::vector<Variable>);
Variable fn_cure_text(const Context&, std::vector<Variable>);
Variable fn_html_to_text(const Context&, std::vector<Variable>);
Variable fn_thread_name(const Context&, std::vector<Variable>);
Variable fn_is_header_utf8_valid(const Context&, std::vector<Variable>);
Variable fn_attachment_name(const Context&, std::vector<Variable>);
Variable fn_is_attachment(const Context&, std::vector<Variable>);
Variable fn_is_body(const Context&, std::vector<Variable>);
Variable fn_is_encoding_problem(const Context&, std::vector<Variable>);
Variable fn_mime_part_len(const Context&, std::vector<Variable>);
Variable fn_var_names(const Context&, std::vector<Variable>);
Variable fn_uri_part(const Context&, std::vector<Variable>);
Variable fn_received_part(const Context&, std::vector<Variable>);
Variable fn_img_metadata(const Context&, std::vector<Variable>);
Variable fn_detect_file_type(const Context&, std::vector<Variable>);
Variable fn_detect_language(const Context&, std::vector<Variable>);

}  // namespace v016::common::scripts::functions
