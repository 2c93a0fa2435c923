// The names of the version 0.16 expression language: variables, named
// constants, system values and the callable functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace v016::common::expr {

// Variable names in ascending byte order; a variable's number is its position.
inline constexpr std::array<std::string_view, 92> kVariableNames = {
    "asn", "attributes", "authenticated_as", "authority", "bcc", "bcc.domain", "bcc.local", "bcc.name", "body",
    "body.html", "body.raw", "body.text", "body.words", "cc", "cc.domain", "cc.local", "cc.name", "country",
    "domain", "email", "email_lower", "env_from", "env_from.domain", "env_from.local", "env_to", "expires_in",
    "from", "from.domain", "from.local", "from.name", "headers", "helo_domain", "host", "ip", "ip_reverse",
    "is_tls", "is_v4", "is_v6", "last_error", "last_status", "listener", "local", "local_ip", "local_port",
    "location", "method", "mx", "name", "name_lower", "notify_num", "octets", "path", "path_query", "port",
    "priority", "protocol", "query", "queue_age", "queue_name", "raw", "raw_lower", "rcpt", "rcpt_domain",
    "received_from_ip", "received_via_port", "recipients", "remote_ip", "remote_ip.ptr", "remote_port",
    "reply_to", "reply_to.domain", "reply_to.local", "reply_to.name", "retry_num", "reverse_ip", "scheme",
    "sender", "sender_domain", "size", "sld", "source", "subject", "subject.thread", "subject.words", "to",
    "to.domain", "to.local", "to.name", "url", "url_original", "value", "value_lower"};

inline constexpr std::array<std::string_view, 19> kConstantNames = {
    "relaxed", "strict",  "disable", "optional", "require", "ipv4_only", "ipv6_only",
    "ipv6_then_ipv4", "ipv4_then_ipv6", "hourly", "daily", "weekly", "login", "plain",
    "xoauth2", "oauthbearer", "mixer", "stanag4406", "nsep"};

struct FunctionName {
  std::string_view name;
  std::uint32_t args;
};

// The built-in functions (numbers 0 to 44) followed by the nine that reach
// data outside the expression (45 to 53).
inline constexpr std::uint32_t kBuiltinCount = 45;
inline constexpr std::array<FunctionName, 54> kFunctionNames = {{
    {"count", 1},           {"sort", 2},           {"dedup", 1},          {"winnow", 1},
    {"is_intersect", 2},    {"is_email", 1},       {"email_part", 2},     {"is_empty", 1},
    {"is_number", 1},       {"bit_and", 2},        {"is_ip_addr", 1},     {"is_ipv4_addr", 1},
    {"is_ipv6_addr", 1},    {"is_ip_in_cidr", 2},  {"ip_reverse_name", 1}, {"trim", 1},
    {"trim_end", 1},        {"trim_start", 1},     {"len", 1},            {"to_lowercase", 1},
    {"to_uppercase", 1},    {"is_uppercase", 1},   {"is_lowercase", 1},   {"has_digits", 1},
    {"count_spaces", 1},    {"count_uppercase", 1}, {"count_lowercase", 1}, {"count_chars", 1},
    {"contains", 2},        {"contains_ignore_case", 2}, {"eq_ignore_case", 2}, {"starts_with", 2},
    {"ends_with", 2},       {"lines", 1},          {"substring", 3},      {"strip_prefix", 2},
    {"strip_suffix", 2},    {"split", 2},          {"rsplit", 2},         {"split_once", 2},
    {"rsplit_once", 2},     {"split_n", 3},        {"split_words", 1},    {"hash", 2},
    {"if_then", 3},         {"is_local_domain", 1}, {"is_local_address", 1}, {"key_get", 2},
    {"key_exists", 2},      {"key_set", 3},        {"counter_incr", 3},   {"counter_get", 2},
    {"sql_query", 3},       {"dns_query", 2},
}};

// The numbers of the `system` values; the metrics lie below them.
inline constexpr std::array<std::string_view, 5> kSystemValueNames = {"hostname", "domain", "node_id",
                                                                     "node_hostname", "node_role"};
inline constexpr std::uint16_t kFirstSystemValue = 369;

std::optional<std::uint16_t> variable_id(std::string_view name);
std::optional<std::uint16_t> constant_id(std::string_view name);
std::optional<std::uint32_t> function_id(std::string_view name);
std::optional<std::uint16_t> system_value_id(std::string_view name);

}  // namespace v016::common::expr
