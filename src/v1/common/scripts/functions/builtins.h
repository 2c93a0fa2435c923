// The built-in functions of script expressions, one callback each. A
// callback gets exactly its registered number of arguments, in call order,
// and always returns a value (a truth value as Integer 1 or 0).
//
// The function bodies are still to come: until they land, every callback
// ends the process with "script function <name> is not yet available". No
// part of this program runs scripts, so none is called.
#pragma once

#include <span>

#include "v1/sieve/runtime_value.h"

namespace v1::common::scripts::functions {

using sieve::ScriptValue;
using Arguments = std::span<const ScriptValue>;

// Text inspection and conversion.
ScriptValue trim(Arguments args);
ScriptValue trim_start(Arguments args);
ScriptValue trim_end(Arguments args);
ScriptValue len(Arguments args);
ScriptValue count(Arguments args);
ScriptValue is_empty(Arguments args);
ScriptValue is_number(Arguments args);
ScriptValue is_ascii(Arguments args);
ScriptValue to_lowercase(Arguments args);
ScriptValue to_uppercase(Arguments args);
ScriptValue detect_language(Arguments args);
ScriptValue is_email(Arguments args);
ScriptValue thread_name(Arguments args);
ScriptValue html_to_text(Arguments args);
ScriptValue is_uppercase(Arguments args);
ScriptValue is_lowercase(Arguments args);
ScriptValue has_digits(Arguments args);
ScriptValue count_spaces(Arguments args);
ScriptValue count_uppercase(Arguments args);
ScriptValue count_lowercase(Arguments args);
ScriptValue count_chars(Arguments args);
// Text comparison, search and splitting.
ScriptValue eq_ignore_case(Arguments args);
ScriptValue contains(Arguments args);
ScriptValue contains_ignore_case(Arguments args);
ScriptValue starts_with(Arguments args);
ScriptValue ends_with(Arguments args);
ScriptValue levenshtein_distance(Arguments args);
ScriptValue substring(Arguments args);
ScriptValue split(Arguments args);
ScriptValue rsplit(Arguments args);
ScriptValue split_once(Arguments args);
ScriptValue rsplit_once(Arguments args);
ScriptValue split_n(Arguments args);
ScriptValue strip_prefix(Arguments args);
ScriptValue strip_suffix(Arguments args);
// Lists.
ScriptValue dedup(Arguments args);
ScriptValue lines(Arguments args);
ScriptValue winnow(Arguments args);
ScriptValue sort(Arguments args);
ScriptValue cosine_similarity(Arguments args);
ScriptValue jaccard_similarity(Arguments args);
ScriptValue is_intersect(Arguments args);
// Messages.
ScriptValue is_header_utf8_valid(Arguments args);
ScriptValue received_part(Arguments args);
ScriptValue is_encoding_problem(Arguments args);
ScriptValue is_attachment(Arguments args);
ScriptValue is_body(Arguments args);
ScriptValue var_names(Arguments args);
ScriptValue attachment_name(Arguments args);
ScriptValue mime_part_len(Arguments args);
// Addresses and URIs.
ScriptValue is_ip_addr(Arguments args);
ScriptValue is_ipv4_addr(Arguments args);
ScriptValue is_ipv6_addr(Arguments args);
ScriptValue ip_reverse_name(Arguments args);
ScriptValue is_ip_in_cidr(Arguments args);
ScriptValue puny_decode(Arguments args);
ScriptValue email_part(Arguments args);
ScriptValue uri_part(Arguments args);
// Unicode inspection.
ScriptValue has_zwsp(Arguments args);
ScriptValue has_obscured(Arguments args);
ScriptValue is_mixed_charset(Arguments args);
ScriptValue unicode_skeleton(Arguments args);
ScriptValue cure_text(Arguments args);
// Content and digests.
ScriptValue img_metadata(Arguments args);
ScriptValue detect_file_type(Arguments args);
ScriptValue hash(Arguments args);

}  // namespace v1::common::scripts::functions
