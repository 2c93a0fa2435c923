#include "v1/common/expr/vocabulary.h"

#include <algorithm>
#include <array>

#include "v1/trc/metric.h"

namespace v1::common::expr {
namespace {

constexpr std::array<std::string_view, 95> kVariables = {
    "asn", "attributes", "authenticated_as", "authority", "bcc", "bcc.domain", "bcc.local", "bcc.name",
    "body", "body.html", "body.raw", "body.text", "body.words", "cc", "cc.domain", "cc.local", "cc.name",
    "country", "domain", "email", "email_lower", "env_from", "env_from.domain", "env_from.local", "env_to",
    "expires_in", "from", "from.domain", "from.local", "from.name", "headers", "helo_domain", "host", "ip",
    "ip_reverse", "is_tls", "is_v4", "is_v6", "last_error", "last_status", "listener", "local", "local_ip",
    "local_port", "location", "method", "mx", "name", "name_lower", "notify_num", "octets", "path",
    "path_query", "port", "priority", "protocol", "query", "queue_age", "queue_name", "raw", "raw_lower",
    "rcpt", "rcpt_domain", "received_from_ip", "received_via_port", "recipients", "remote_ip",
    "remote_ip.ptr", "remote_port", "reply_to", "reply_to.domain", "reply_to.local", "reply_to.name",
    "retry_num", "scheme", "sender", "sender_domain", "size", "sld", "source", "subject", "subject.thread",
    "subject.words", "to", "to.domain", "to.local", "to.name", "url", "url_original", "value", "value_lower",
    "spam_score", "spam_probability", "spam_threshold", "is_signed"};

constexpr std::array<std::string_view, 20> kConstants = {
    "relaxed", "strict",        "disable",  "hourly", "daily",      "weekly",     "login",
    "plain",   "xoauth2",       "oauthbearer", "mixer", "stanag4406", "nsep",     "opportunistic",
    "required", "manual",       "verified", "discovered", "harvested", "unverified"};

constexpr std::array<FunctionInfo, 53> kFunctions = {{
    {"count", 0, 1},           {"sort", 1, 2},
    {"dedup", 2, 1},           {"winnow", 3, 1},
    {"is_intersect", 4, 2},    {"is_email", 5, 1},
    {"email_part", 6, 2},      {"is_empty", 7, 1},
    {"is_number", 8, 1},       {"bit_and", 9, 2},
    {"is_ip_addr", 10, 1},     {"is_ipv4_addr", 11, 1},
    {"is_ipv6_addr", 12, 1},   {"is_ip_in_cidr", 13, 2},
    {"ip_reverse_name", 14, 1}, {"trim", 15, 1},
    {"trim_end", 16, 1},       {"trim_start", 17, 1},
    {"len", 18, 1},            {"to_lowercase", 19, 1},
    {"to_uppercase", 20, 1},   {"is_uppercase", 21, 1},
    {"is_lowercase", 22, 1},   {"has_digits", 23, 1},
    {"count_spaces", 24, 1},   {"count_uppercase", 25, 1},
    {"count_lowercase", 26, 1}, {"count_chars", 27, 1},
    {"contains", 28, 2},       {"contains_ignore_case", 29, 2},
    {"eq_ignore_case", 30, 2}, {"starts_with", 31, 2},
    {"ends_with", 32, 2},      {"lines", 33, 1},
    {"substring", 34, 3},      {"strip_prefix", 35, 2},
    {"strip_suffix", 36, 2},   {"split", 37, 2},
    {"rsplit", 38, 2},         {"split_once", 39, 2},
    {"rsplit_once", 40, 2},    {"split_n", 41, 3},
    {"split_words", 42, 1},    {"hash", 43, 2},
    {"if_then", 44, 3},        {"is_local_domain", 45, 1},
    {"is_local_address", 46, 1}, {"key_get", 47, 2},
    {"key_exists", 48, 2},     {"key_set", 49, 3},
    {"key_incr", 50, 3},       {"sql_query", 51, 3},
    {"dns_query", 52, 2},
}};

constexpr std::array<std::string_view, 6> kSystemValues = {"hostname", "domain", "report_domain",
                                                           "node_id", "node_hostname", "node_role"};
constexpr std::uint16_t kFirstSystemValue = 399;

template <std::size_t N>
std::optional<std::uint16_t> position(const std::array<std::string_view, N>& names, std::string_view name) {
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::uint16_t>(it - names.begin());
}

}  // namespace

std::span<const std::string_view> variable_names() { return kVariables; }
std::span<const std::string_view> constant_names() { return kConstants; }
std::span<const FunctionInfo> functions() { return kFunctions; }

std::optional<std::uint16_t> find_variable(std::string_view name) { return position(kVariables, name); }
std::optional<std::uint16_t> find_constant(std::string_view name) { return position(kConstants, name); }

std::optional<FunctionInfo> find_function(std::string_view name) {
  for (const FunctionInfo& f : kFunctions)
    if (f.name == name) return f;
  return std::nullopt;
}

std::optional<std::uint16_t> find_system_value(std::string_view name) {
  auto pos = position(kSystemValues, name);
  if (!pos) return std::nullopt;
  return static_cast<std::uint16_t>(kFirstSystemValue + *pos);
}

std::optional<std::uint16_t> find_metric(std::string_view name) {
  auto metric = v1::trc::MetricType::try_parse(name);
  if (!metric) return std::nullopt;
  return metric->index();
}

}  // namespace v1::common::expr
