#include "v1/common/config/encryption_gateway.h"

#include <span>

#include "platform/http/url.h"
#include "platform/text/white_space.h"
#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/expr/vocabulary.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

constexpr std::uint16_t kOutboundProperty = 1019, kMinTrustProperty = 1020, kHarvestProperty = 1024;
constexpr std::uint16_t kHkpServersProperty = 1025, kDiscoveryProxyProperty = 1026;

constexpr std::string_view kSenderVariables[] = {"sender", "sender_domain"};
constexpr std::string_view kOutboundConstants[] = {"disable", "opportunistic", "required"};
constexpr std::string_view kTrustConstants[] = {"manual", "verified", "discovered", "harvested", "unverified"};
constexpr std::string_view kQueueVariables[] = {
    "rcpt",     "rcpt_domain", "recipients", "sender",     "sender_domain",    "priority",
    "retry_num", "notify_num", "expires_in", "last_status", "last_error",      "queue_name",
    "queue_age", "received_from_ip", "received_via_port", "source", "size"};

void record_gateway_problem(Bootstrap& context, std::uint16_t property, std::string message) {
  v1::registry::ValidationErrors errors{
      v1::registry::ValidationError::invalid(v1::registry::Property(property), std::move(message))};
  context.push_issue(v1::store::registry::InvalidIssue{kSingletonId, ObjectType(schema::Encryption::kKind),
                                                       std::move(errors)});
}

expr::IfBlock gateway_policy(Bootstrap& context, const schema::Expression& stored, schema::Expression fallback,
                             std::span<const std::string_view> variables,
                             std::span<const std::string_view> constants, std::uint16_t property) {
  expr::IfBlockSpec spec;
  spec.default_value = std::move(fallback);
  spec.value = &stored;
  for (auto v : variables) spec.variables.push_back(*expr::find_variable(v));
  for (auto c : constants) spec.constants.push_back(*expr::find_constant(c));
  spec.property = property;
  return expr::IfBlock::from_default_text(context, kSingletonId, ObjectType(schema::Encryption::kKind), spec);
}

bool single_constant(const expr::IfBlock& block, std::string_view name) {
  if (!block.conditions.empty() || block.default_expression.items.size() != 1) return false;
  const auto* c = std::get_if<expr::NamedConstant>(&block.default_expression.items[0].value);
  return c && block.default_expression.items[0].kind == expr::ExpressionItem::Kind::Constant &&
         c->id == *expr::find_constant(name);
}

bool harvest_is_off(const expr::IfBlock& block) {
  if (!block.conditions.empty()) return false;
  const auto& items = block.default_expression.items;
  if (items.empty()) return true;
  if (items.size() != 1 || items[0].kind != expr::ExpressionItem::Kind::Constant) return false;
  const auto* n = std::get_if<std::int64_t>(&items[0].value);
  return n && *n == 0;
}

bool scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return first ? alpha : alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::optional<v1::utils::outbound::OutboundClient> gateway_client(std::chrono::milliseconds timeout,
                                                                  v1::utils::outbound::OutboundPolicy policy,
                                                                  bool usable, bool with_proxy) {
  // The HTTP client of this program cannot send through a proxy: with one
  // configured the client is absent rather than going around it.
  if (!usable || with_proxy) return std::nullopt;
  platform::http::HttpClientBuilder builder;
  builder.timeout(timeout);
  return v1::utils::outbound::OutboundClient::build(std::move(builder), policy, true);
}

}  // namespace

std::expected<std::string, std::string> proxy_url(std::string_view text) {
  const auto colon = text.find(':');
  bool has_scheme = colon != std::string_view::npos && colon > 0;
  for (std::size_t i = 0; has_scheme && i < colon; ++i) has_scheme = scheme_char(text[i], i == 0);
  std::string url = has_scheme ? std::string(text) : "http://" + std::string(text);
  auto parsed = platform::http::Url::parse(url);
  if (!parsed) return std::unexpected("invalid proxy URL: " + std::string(text));
  for (std::string_view ok : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"})
    if (parsed->scheme == ok) return url;
  return std::unexpected("unsupported proxy scheme: " + parsed->scheme);
}

std::shared_ptr<const EncryptionGateway> EncryptionGateway::parse(Bootstrap& context,
                                                                  const schema::Encryption& e) {
  if (!e.gatewayEnable) return nullptr;
  const schema::Encryption defaults;
  auto g = std::make_shared<EncryptionGateway>();

  g->outbound = gateway_policy(context, e.gatewayOutbound, defaults.gatewayOutbound, kQueueVariables,
                               kOutboundConstants, kOutboundProperty);
  if (g->outbound.conditions.empty() && g->outbound.default_expression.items.empty())
    record_gateway_problem(context, kOutboundProperty,
                           "Empty outbound policy: recipients are rejected until it is fixed");
  g->outbound_active = !single_constant(g->outbound, "disable");

  g->harvest = gateway_policy(context, e.harvestKeys, defaults.harvestKeys, kSenderVariables, {},
                              kHarvestProperty);
  g->harvest_active = !harvest_is_off(g->harvest);

  bool proxy_usable = true;
  if (e.discoveryProxy) {
    if (auto proxy = proxy_url(*e.discoveryProxy); !proxy) {
      record_gateway_problem(context, kDiscoveryProxyProperty, proxy.error());
      proxy_usable = false;
    }
  }

  bool reported = false;
  for (const auto& server : e.hkpServers) {
    std::string_view trimmed = platform::text::trim_white_space(server);
    if (!reported && !trimmed.starts_with("https://") && !trimmed.starts_with("hkps://")) {
      record_gateway_problem(context, kHkpServersProperty, "Keyserver " + server + " must use https or hkps.");
      reported = true;
    }
    g->hkp_servers.emplace_back(trimmed);
  }

  g->min_trust = gateway_policy(context, e.gatewayMinTrust, defaults.gatewayMinTrust, kQueueVariables,
                                kTrustConstants, kMinTrustProperty);

  g->methods = e.gatewayMethods;
  g->source_timeout = std::chrono::milliseconds(e.sourceTimeout.millis());
  g->key_refresh_interval = std::chrono::milliseconds(e.keyRefreshInterval.millis());
  g->negative_cache_ttl = std::chrono::milliseconds(e.negativeCacheTtl.millis());
  g->max_crl_size = e.maxCrlSize;
  g->header_protection = e.gatewayHeaderProtection;
  g->encrypt_signed = e.gatewayEncryptSigned;
  g->trust_builtin_roots = e.useBundledRoots;
  const bool with_proxy = e.discoveryProxy.has_value();
  g->key_client =
      gateway_client(g->source_timeout, v1::utils::outbound::OutboundPolicy::PublicHttps, proxy_usable, with_proxy);
  g->crl_client = gateway_client(std::chrono::seconds(30), v1::utils::outbound::OutboundPolicy::PublicHttpOrHttps,
                                 proxy_usable, with_proxy);
  return g;
}

}  // namespace v1::common::config
