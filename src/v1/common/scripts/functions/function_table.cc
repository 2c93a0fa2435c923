#include "v1/common/scripts/functions/function_table.h"

#include <array>
#include <string_view>

#include "v1/common/scripts/functions/builtins.h"

namespace v1::common::scripts::functions {
namespace {

struct Builtin {
  std::string_view name;
  std::uint32_t arguments;
  ScriptValue (*callback)(Arguments);
};

// In number order: a function's number is its row.
constexpr std::array<Builtin, 66> kBuiltins = {{
    {"trim", 1, trim},
    {"trim_start", 1, trim_start},
    {"trim_end", 1, trim_end},
    {"len", 1, len},
    {"count", 1, count},
    {"is_empty", 1, is_empty},
    {"is_number", 1, is_number},
    {"is_ascii", 1, is_ascii},
    {"to_lowercase", 1, to_lowercase},
    {"to_uppercase", 1, to_uppercase},
    {"detect_language", 1, detect_language},
    {"is_email", 1, is_email},
    {"thread_name", 1, thread_name},
    {"html_to_text", 1, html_to_text},
    {"is_uppercase", 1, is_uppercase},
    {"is_lowercase", 1, is_lowercase},
    {"has_digits", 1, has_digits},
    {"count_spaces", 1, count_spaces},
    {"count_uppercase", 1, count_uppercase},
    {"count_lowercase", 1, count_lowercase},
    {"count_chars", 1, count_chars},
    {"dedup", 1, dedup},
    {"lines", 1, lines},
    {"is_header_utf8_valid", 1, is_header_utf8_valid},
    {"img_metadata", 1, img_metadata},
    {"is_ip_addr", 1, is_ip_addr},
    {"is_ipv4_addr", 1, is_ipv4_addr},
    {"is_ipv6_addr", 1, is_ipv6_addr},
    {"ip_reverse_name", 1, ip_reverse_name},
    {"is_ip_in_cidr", 2, is_ip_in_cidr},
    {"winnow", 1, winnow},
    {"has_zwsp", 1, has_zwsp},
    {"has_obscured", 1, has_obscured},
    {"is_mixed_charset", 1, is_mixed_charset},
    {"puny_decode", 1, puny_decode},
    {"unicode_skeleton", 1, unicode_skeleton},
    {"cure_text", 1, cure_text},
    {"detect_file_type", 1, detect_file_type},
    {"sort", 2, sort},
    {"email_part", 2, email_part},
    {"eq_ignore_case", 2, eq_ignore_case},
    {"contains", 2, contains},
    {"contains_ignore_case", 2, contains_ignore_case},
    {"starts_with", 2, starts_with},
    {"ends_with", 2, ends_with},
    {"received_part", 2, received_part},
    {"cosine_similarity", 2, cosine_similarity},
    {"jaccard_similarity", 2, jaccard_similarity},
    {"levenshtein_distance", 2, levenshtein_distance},
    {"uri_part", 2, uri_part},
    {"substring", 3, substring},
    {"split", 2, split},
    {"rsplit", 2, rsplit},
    {"split_once", 2, split_once},
    {"rsplit_once", 2, rsplit_once},
    {"split_n", 3, split_n},
    {"strip_prefix", 2, strip_prefix},
    {"strip_suffix", 2, strip_suffix},
    {"is_intersect", 2, is_intersect},
    {"hash", 2, hash},
    {"is_encoding_problem", 0, is_encoding_problem},
    {"is_attachment", 0, is_attachment},
    {"is_body", 0, is_body},
    {"var_names", 0, var_names},
    {"attachment_name", 0, attachment_name},
    {"mime_part_len", 0, mime_part_len},
}};

struct HostFunction {
  std::string_view name;
  std::uint32_t code;
  std::uint32_t arguments;
};

constexpr std::array<HostFunction, 13> kHostFunctions = {{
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

// The built-ins users' scripts may call, in their order there.
constexpr std::array<std::string_view, 43> kUserBuiltins = {
    "trim", "trim_start", "trim_end", "len", "count", "is_empty", "is_number", "is_ascii", "to_lowercase",
    "to_uppercase", "is_email", "thread_name", "html_to_text", "is_uppercase", "is_lowercase", "has_digits",
    "count_spaces", "count_uppercase", "count_lowercase", "count_chars", "dedup", "lines", "is_ip_addr",
    "is_ipv4_addr", "is_ipv6_addr", "winnow", "sort", "email_part", "eq_ignore_case", "contains",
    "contains_ignore_case", "starts_with", "ends_with", "uri_part", "substring", "split", "rsplit", "split_once",
    "rsplit_once", "split_n", "strip_prefix", "strip_suffix", "is_intersect",
};

constexpr std::uint32_t kLlmPromptCode = 14;

void add_builtin(sieve::FunctionRegistry& table, const Builtin& builtin) {
  table.register_function(std::string(builtin.name), builtin.arguments, builtin.callback);
}

}  // namespace

void add_host_function(sieve::FunctionRegistry& table, std::string name, std::uint32_t code,
                       std::uint32_t arguments) {
  table.map.insert_or_assign(std::move(name), sieve::FunctionEntry{0xFFFFFFFFu - code, arguments});
}

sieve::FunctionRegistry build_function_table() {
  sieve::FunctionRegistry table = sieve::FunctionRegistry::create();
  table.functions.reserve(kBuiltins.size());
  for (const Builtin& builtin : kBuiltins) add_builtin(table, builtin);
  return table;
}

sieve::FunctionRegistry build_system_function_table() {
  sieve::FunctionRegistry table = build_function_table();
  for (const HostFunction& host : kHostFunctions)
    add_host_function(table, std::string(host.name), host.code, host.arguments);
  return table;
}

sieve::FunctionRegistry build_user_function_table() {
  sieve::FunctionRegistry table = sieve::FunctionRegistry::create();
  table.functions.reserve(kUserBuiltins.size());
  for (std::string_view name : kUserBuiltins)
    for (const Builtin& builtin : kBuiltins)
      if (builtin.name == name) add_builtin(table, builtin);
  const HostFunction& llm_prompt = kHostFunctions.back();
  add_host_function(table, std::string(llm_prompt.name), kLlmPromptCode, llm_prompt.arguments);
  return table;
}

}  // namespace v1::common::scripts::functions
