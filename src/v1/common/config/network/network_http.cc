// The HTTP face of the network settings: the Http singleton, and the host
// names the configured services are reached under.
#include <arpa/inet.h>
#include <libpsl.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "generic/utils/http_headers/response_headers.h"
#include "platform/http/url.h"
#include "platform/text/white_space.h"
#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/network/network_parts.h"
#include "v1/common/config/singleton.h"
#include "v1/common/domain_name.h"
#include "v1/common/expr/vocabulary.h"
#include "v1/registry/schema/http.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/utils/public_suffix.h"

namespace v1::common::config::network {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

constexpr std::uint16_t kAllowedEndpointsProperty = 475;
constexpr std::uint16_t kServiceJmap = 0, kServiceCaldav = 4, kServiceCarddav = 5, kServiceWebdav = 6;

// What an endpoint expression may look at.
constexpr std::string_view kEndpointVariables[] = {"listener", "remote_ip", "remote_port", "local_ip",
                                                   "local_port", "protocol", "is_tls", "url",
                                                   "path", "headers", "method"};

bool host_is_ip_address(const std::string& host) {
  unsigned char buffer[16];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The public suffix of a domain plus the label to its left, a trailing dot
// kept; none when no label is left of the suffix.
std::optional<std::string> registrable_domain_of(std::string_view host) {
  const bool trailing_dot = host.ends_with('.');
  const std::string name(trailing_dot ? host.substr(0, host.size() - 1) : host);
  const psl_ctx_t* list = v1::utils::public_suffix_list();
  if (list == nullptr || name.empty()) return std::nullopt;
  const char* found = psl_registrable_domain(list, name.c_str());
  if (found == nullptr) return std::nullopt;
  std::string out(found);
  if (trailing_dot) out += '.';
  return out;
}

std::optional<NetworkRate> optional_rate(const std::optional<schema::Rate>& rate) {
  if (!rate) return std::nullopt;
  return network_rate(*rate);
}

void add_unique(std::vector<std::string>& list, std::string name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
}

}  // namespace

NetworkRate network_rate(const schema::Rate& rate) { return {rate.count, rate.period}; }

HttpConfig parse_http(Bootstrap& context, const std::string& jmap_host) {
  const auto http = read_singleton<schema::Http>(context);
  const bool recovery = context.node().recovery_mode;
  constexpr ObjectType kHttpKind(schema::Http::kKind);
  HttpConfig out;

  auto custom = generic::utils::http_headers::parse_response_headers(http.responseHeaders);
  if (custom) {
    out.response_headers = std::move(*custom);
  } else {
    context.push_issue(v1::store::registry::MessageIssue{
        kSingletonId, kHttpKind,
        std::string(generic::utils::http_headers::kResponseHeaderFailurePrefix) + custom.error()});
  }
  if (http.usePermissiveCors || recovery) {
    out.response_headers.emplace_back("access-control-allow-origin", "*");
    out.response_headers.emplace_back("access-control-allow-headers",
                                      "Authorization, Content-Type, Accept, X-Requested-With");
    out.response_headers.emplace_back("access-control-allow-methods", "POST, GET, PATCH, PUT, DELETE, HEAD, OPTIONS");
  }
  if (http.enableHsts) out.response_headers.emplace_back("strict-transport-security", "max-age=31536000; includeSubDomains");

  if (recovery) {
    out.base_url.clear();
  } else if (const auto& public_url = context.node().public_url) {
    out.base_url = *public_url;
  } else {
    out.base_url = "https://" + jmap_host;
  }

  if (recovery) {
    out.allowed_endpoints = expr::IfBlock::empty(kSingletonId, kHttpKind, kAllowedEndpointsProperty);
  } else {
    expr::IfBlockSpec spec;
    spec.default_value = schema::Http{}.allowedEndpoints;
    spec.value = &http.allowedEndpoints;
    for (auto name : kEndpointVariables) spec.variables.push_back(*expr::find_variable(name));
    spec.property = kAllowedEndpointsProperty;
    out.allowed_endpoints = expr::IfBlock::from_default_text(context, kSingletonId, kHttpKind, spec);
    out.rate_authenticated = optional_rate(http.rateLimitAuthenticated);
    out.rate_anonymous = optional_rate(http.rateLimitAnonymous);
  }
  out.forwarded_hops = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(http.forwardedHops, 1, 16));
  out.redirect_root = http.redirectRoot;
  out.client_ip_source = static_cast<ClientIpSource>(std::min<std::uint16_t>(http.clientIpSource, 2));
  return out;
}

void derive_service_hosts(NetworkConfig& out, const schema::SystemSettings& settings, const std::string& server_host) {
  std::vector<std::string> http_hosts, other_hosts;
  if (auto base = platform::http::Url::parse(out.http.base_url); base && !base->host.empty()) {
    std::string first = host_is_ip_address(base->host) && base->host.find(':') != std::string::npos
                            ? "[" + base->host + "]"
                            : base->host;
    // A scheme's own port is not an explicit one.
    const bool default_port = base->port && ((base->scheme == "https" && *base->port == 443) ||
                                             (base->scheme == "http" && *base->port == 80));
    if (base->port && !default_port) first += ":" + std::to_string(*base->port);
    http_hosts.push_back(std::move(first));
    if (!host_is_ip_address(base->host)) out.registrable_domain = registrable_domain_of(base->host);
  }
  for (const auto& [protocol, service] : settings.services) {
    std::string_view name = platform::text::trim_white_space(service.hostname ? *service.hostname : server_host);
    if (name.ends_with('.')) name.remove_suffix(1);
    if (name.empty()) continue;
    auto key = v1::common::domain_lookup_key(name);
    if (!key) continue;
    if (protocol == kServiceJmap || protocol == kServiceWebdav) out.jmap_or_webdav = true;
    const bool http_service =
        protocol == kServiceJmap || protocol == kServiceCaldav || protocol == kServiceCarddav || protocol == kServiceWebdav;
    add_unique(http_service ? http_hosts : other_hosts, std::move(*key));
  }
  for (const auto& host : http_hosts) out.service_urls.push_back("https://" + host);
  for (const auto& host : other_hosts) out.service_urls.push_back(host);
  out.http_hosts = std::move(http_hosts);
}

}  // namespace v1::common::config::network
