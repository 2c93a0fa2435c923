// Stand-ins for the built-in function bodies still to come.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "v1/common/scripts/functions/builtins.h"

namespace v1::common::scripts::functions {
namespace {

[[noreturn]] ScriptValue function_not_yet_available(std::string_view name) {
  std::fprintf(stderr, "script function %.*s is not yet available\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

}  // namespace

ScriptValue trim(Arguments) { function_not_yet_available("trim"); }
ScriptValue trim_start(Arguments) { function_not_yet_available("trim_start"); }
ScriptValue trim_end(Arguments) { function_not_yet_available("trim_end"); }
ScriptValue len(Arguments) { function_not_yet_available("len"); }
ScriptValue count(Arguments) { function_not_yet_available("count"); }
ScriptValue is_empty(Arguments) { function_not_yet_available("is_empty"); }
ScriptValue is_number(Arguments) { function_not_yet_available("is_number"); }
ScriptValue is_ascii(Arguments) { function_not_yet_available("is_ascii"); }
ScriptValue to_lowercase(Arguments) { function_not_yet_available("to_lowercase"); }
ScriptValue to_uppercase(Arguments) { function_not_yet_available("to_uppercase"); }
ScriptValue detect_language(Arguments) { function_not_yet_available("detect_language"); }
ScriptValue is_email(Arguments) { function_not_yet_available("is_email"); }
ScriptValue thread_name(Arguments) { function_not_yet_available("thread_name"); }
ScriptValue html_to_text(Arguments) { function_not_yet_available("html_to_text"); }
ScriptValue is_uppercase(Arguments) { function_not_yet_available("is_uppercase"); }
ScriptValue is_lowercase(Arguments) { function_not_yet_available("is_lowercase"); }
ScriptValue has_digits(Arguments) { function_not_yet_available("has_digits"); }
ScriptValue count_spaces(Arguments) { function_not_yet_available("count_spaces"); }
ScriptValue count_uppercase(Arguments) { function_not_yet_available("count_uppercase"); }
ScriptValue count_lowercase(Arguments) { function_not_yet_available("count_lowercase"); }
ScriptValue count_chars(Arguments) { function_not_yet_available("count_chars"); }
ScriptValue eq_ignore_case(Arguments) { function_not_yet_available("eq_ignore_case"); }
ScriptValue contains(Arguments) { function_not_yet_available("contains"); }
ScriptValue contains_ignore_case(Arguments) { function_not_yet_available("contains_ignore_case"); }
ScriptValue starts_with(Arguments) { function_not_yet_available("starts_with"); }
ScriptValue ends_with(Arguments) { function_not_yet_available("ends_with"); }
ScriptValue levenshtein_distance(Arguments) { function_not_yet_available("levenshtein_distance"); }
ScriptValue substring(Arguments) { function_not_yet_available("substring"); }
ScriptValue split(Arguments) { function_not_yet_available("split"); }
ScriptValue rsplit(Arguments) { function_not_yet_available("rsplit"); }
ScriptValue split_once(Arguments) { function_not_yet_available("split_once"); }
ScriptValue rsplit_once(Arguments) { function_not_yet_available("rsplit_once"); }
ScriptValue split_n(Arguments) { function_not_yet_available("split_n"); }
ScriptValue strip_prefix(Arguments) { function_not_yet_available("strip_prefix"); }
ScriptValue strip_suffix(Arguments) { function_not_yet_available("strip_suffix"); }
ScriptValue dedup(Arguments) { function_not_yet_available("dedup"); }
ScriptValue lines(Arguments) { function_not_yet_available("lines"); }
ScriptValue winnow(Arguments) { function_not_yet_available("winnow"); }
ScriptValue sort(Arguments) { function_not_yet_available("sort"); }
ScriptValue cosine_similarity(Arguments) { function_not_yet_available("cosine_similarity"); }
ScriptValue jaccard_similarity(Arguments) { function_not_yet_available("jaccard_similarity"); }
ScriptValue is_intersect(Arguments) { function_not_yet_available("is_intersect"); }
ScriptValue is_header_utf8_valid(Arguments) { function_not_yet_available("is_header_utf8_valid"); }
ScriptValue received_part(Arguments) { function_not_yet_available("received_part"); }
ScriptValue is_encoding_problem(Arguments) { function_not_yet_available("is_encoding_problem"); }
ScriptValue is_attachment(Arguments) { function_not_yet_available("is_attachment"); }
ScriptValue is_body(Arguments) { function_not_yet_available("is_body"); }
ScriptValue var_names(Arguments) { function_not_yet_available("var_names"); }
ScriptValue attachment_name(Arguments) { function_not_yet_available("attachment_name"); }
ScriptValue mime_part_len(Arguments) { function_not_yet_available("mime_part_len"); }
ScriptValue is_ip_addr(Arguments) { function_not_yet_available("is_ip_addr"); }
ScriptValue is_ipv4_addr(Arguments) { function_not_yet_available("is_ipv4_addr"); }
ScriptValue is_ipv6_addr(Arguments) { function_not_yet_available("is_ipv6_addr"); }
ScriptValue ip_reverse_name(Arguments) { function_not_yet_available("ip_reverse_name"); }
ScriptValue is_ip_in_cidr(Arguments) { function_not_yet_available("is_ip_in_cidr"); }
ScriptValue puny_decode(Arguments) { function_not_yet_available("puny_decode"); }
ScriptValue email_part(Arguments) { function_not_yet_available("email_part"); }
ScriptValue uri_part(Arguments) { function_not_yet_available("uri_part"); }
ScriptValue has_zwsp(Arguments) { function_not_yet_available("has_zwsp"); }
ScriptValue has_obscured(Arguments) { function_not_yet_available("has_obscured"); }
ScriptValue is_mixed_charset(Arguments) { function_not_yet_available("is_mixed_charset"); }
ScriptValue unicode_skeleton(Arguments) { function_not_yet_available("unicode_skeleton"); }
ScriptValue cure_text(Arguments) { function_not_yet_available("cure_text"); }
ScriptValue img_metadata(Arguments) { function_not_yet_available("img_metadata"); }
ScriptValue detect_file_type(Arguments) { function_not_yet_available("detect_file_type"); }
ScriptValue hash(Arguments) { function_not_yet_available("hash"); }

}  // namespace v1::common::scripts::functions
