// The network settings over an SQLite registry: the defaults of an empty
// registry, the HTTP face (headers, base URL, endpoint expression), the
// service host lists, the allowed addresses with expired AllowedIp objects
// deleted, the ban rules, the contact form, the lookup settings, the task
// retry policy and the node's task flags.
#include "v1/common/config/network_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "v1/registry/schema/cluster.h"
#include "v1/registry/schema/http.h"
#include "v1/registry/schema/security.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config {
namespace {

using v1::store::test_support::SettingsRegistry;

constexpr std::uint16_t kNetAcmeKind = 3, kNetAllowedIpKind = 8, kNetAsnKind = 14, kNetHttpKind = 43, kNetHttpFormKind = 44,
                        kNetSecurityKind = 89, kNetSystemSettingsKind = 108, kNetTaskManagerKind = 110;
constexpr std::int64_t kNetworkNow = 1'800'000'000;  // 2027-01-15T08:00:00Z
constexpr std::string_view kNetworkSingletonText = "id: Id(20080258862541)";

v1::store::Registry::Settings network_node(bool recovery = false, std::optional<std::string> public_url = std::nullopt) {
  v1::store::Registry::Settings settings;
  settings.hostname = "node.example.org";
  settings.node_id = 7;
  settings.recovery_mode = recovery;
  settings.public_url = std::move(public_url);
  return settings;
}

std::vector<std::string> network_issues(const v1::store::registry::Bootstrap& context) {
  std::vector<std::string> out;
  for (const auto& issue : context.issues()) out.push_back(v1::store::registry::issue_debug_form(issue));
  return out;
}

IpAddr net_ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  IpAddr out;
  out.bytes = {a, b, c, d};
  return out;
}

TEST(NetworkSettings, EmptyRegistryGivesACompleteRecordWithoutEntries) {
  SettingsRegistry reg(network_node());
  auto context = reg.bootstrap();
  const NetworkConfig net = parse_network(context, kNetworkNow);
  EXPECT_TRUE(context.issues().empty());
  EXPECT_TRUE(context.warnings().empty());
  EXPECT_TRUE(net.acme_tls_alpn && net.acme_http);
  EXPECT_EQ(net.tasks, (std::array<bool, kClusterTaskTypes>{true, true, true, true, true, true, true, true, true, true}));
  EXPECT_EQ(net.node_id, 7u);
  EXPECT_EQ(net.max_buffered_memory, quarter_of_physical_memory().value_or(1073741824));

  EXPECT_EQ(net.hostname, "node.example.org");
  EXPECT_EQ(net.http.base_url, "https://node.example.org");
  EXPECT_TRUE(net.http.response_headers.empty());
  EXPECT_EQ(net.http.rate_authenticated, (NetworkRate{1000, {60, 0}}));
  EXPECT_EQ(net.http.rate_anonymous, (NetworkRate{100, {60, 0}}));
  EXPECT_EQ(net.http.redirect_root, "/account");
  EXPECT_EQ(net.http.client_ip_source, ClientIpSource::Peer);
  EXPECT_EQ(net.http.forwarded_hops, 1);
  EXPECT_TRUE(net.http.allowed_endpoints.conditions.empty());
  EXPECT_EQ(net.http.allowed_endpoints.property, 475);

  // All eight services on the server host name.
  EXPECT_EQ(net.dav_services, 15);
  EXPECT_TRUE(net.jmap_or_webdav);
  EXPECT_EQ(net.http_hosts, (std::vector<std::string>{"node.example.org"}));
  EXPECT_EQ(net.service_urls, (std::vector<std::string>{"https://node.example.org", "node.example.org"}));
  EXPECT_EQ(net.registrable_domain, "example.org");
  EXPECT_NE(net.client_config.find(R"("jmap":{"url":"https://node.example.org/jmap/session"})"), std::string::npos);
  EXPECT_EQ(net.client_config_head + "ISSUER" + net.client_config_tail,
            [&] {
              std::string whole = net.client_config;
              whole.replace(whole.find(R"("authentication":{)") + 18, 0, R"("oauth-public":{"issuer":"ISSUER"},)");
              return whole;
            }());

  EXPECT_EQ(net.security.allowed_addresses.size(), 2u);
  EXPECT_EQ(net.security.allowed_addresses[0].address, net_ipv4(127, 0, 0, 1));
  EXPECT_TRUE(net.security.allowed_addresses[1].address.v6);
  EXPECT_FALSE(net.security.any_allowed_range);
  EXPECT_EQ(net.security.scan_paths.size(), 12u);
  EXPECT_EQ(net.security.scan.rate, (NetworkRate{30, {86400, 0}}));
  EXPECT_EQ(net.security.min_password_length, 8u);
  EXPECT_EQ(net.security.max_password_length, 128u);
  EXPECT_FALSE(net.contact_form);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(net.asn_lookup));
  EXPECT_EQ(net.task_retry.alert_after, 5u);
  const auto* backoff = std::get_if<TaskRetryBackoff>(&net.task_retry.strategy);
  ASSERT_TRUE(backoff);
  EXPECT_EQ(backoff->initial_delay, (NetworkDuration{60, 0}));
  EXPECT_EQ(backoff->max_delay, (NetworkDuration{21600, 0}));
}

TEST(NetworkSettings, ResponseHeadersBaseUrlAndEndpointExpression) {
  const std::vector<std::pair<std::string, std::string>> cors = {
      {"access-control-allow-origin", "*"},
      {"access-control-allow-headers", "Authorization, Content-Type, Accept, X-Requested-With"},
      {"access-control-allow-methods", "POST, GET, PATCH, PUT, DELETE, HEAD, OPTIONS"}};
  const std::pair<std::string, std::string> hsts = {"strict-transport-security", "max-age=31536000; includeSubDomains"};
  struct Case {
    const char* http;
    bool recovery;
    std::optional<std::string> public_url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string base_url;
    std::vector<std::string> issues;
  };
  const Case cases[] = {
      {R"({"responseHeaders": {"a-good": " value ", "b bad": "2"}})", false, std::nullopt, {}, "https://node.example.org",
       {"Build { object_id: ObjectId { object: Http, " + std::string(kNetworkSingletonText) +
        " }, message: \"Failed to parse HTTP headers: Invalid header found in property \\\"http.headers\\\": invalid "
        "HTTP header name\" }"}},
      {R"({"responseHeaders": {"x-one": " value "}, "enableHsts": true})", true, std::nullopt,
       {{"x-one", "value"}, cors[0], cors[1], cors[2], hsts}, "", {}},
      {R"({"usePermissiveCors": true})", false, "https://public.example.net:8443/", {cors[0], cors[1], cors[2]},
       "https://public.example.net:8443/", {}},
      {"{}", false, "", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.http);
    SettingsRegistry reg(network_node(c.recovery, c.public_url));
    reg.put_json_singleton(kNetHttpKind, c.http);
    auto context = reg.bootstrap();
    const NetworkConfig net = parse_network(context, kNetworkNow);
    EXPECT_EQ(net.http.response_headers, c.headers);
    EXPECT_EQ(net.http.base_url, c.base_url);
    EXPECT_EQ(network_issues(context), c.issues);
    EXPECT_EQ(net.http.rate_anonymous.has_value(), !c.recovery);
    // Recovery mode: an empty endpoint block.
    EXPECT_EQ(net.http.allowed_endpoints.program.instructions.empty(), c.recovery);
  }

  // An expression that does not compile (a variable endpoints do not have)
  // is recorded and replaced by the default "200".
  SettingsRegistry bad(network_node());
  v1::registry::schema::Http bad_http;
  bad_http.allowedEndpoints.match = {{.number = 0, .value = {.if_ = "rcpt == 'a@b'", .then_ = "403"}}};
  bad.put_singleton(bad_http);
  auto bad_context = bad.bootstrap();
  const NetworkConfig bad_net = parse_network(bad_context, kNetworkNow);
  const auto bad_issues = network_issues(bad_context);
  ASSERT_EQ(bad_issues.size(), 1u);
  EXPECT_NE(bad_issues[0].find("property: AllowedEndpoints, value: \"Error parsing 'if' expression in condition #1: "
                               "Variable rcpt not allowed in this context\""),
            std::string::npos)
      << bad_issues[0];
  EXPECT_FALSE(bad_net.http.allowed_endpoints.program.instructions.empty());
}

TEST(NetworkSettings, ServiceHostLists) {
  SettingsRegistry reg(network_node(false, "https://mail.example.co.uk:8443"));
  reg.put_json_singleton(kNetSystemSettingsKind, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org",
      "services": {"jmap": {"hostname": "jmap.example.org"}, "imap": {"hostname": " IMAP.Example.ORG. "},
                   "smtp": {}, "caldav": {"hostname": "mx.example.org"}}})");
  auto context = reg.bootstrap();
  const NetworkConfig net = parse_network(context, kNetworkNow);
  EXPECT_EQ(net.hostname, "mx.example.org");
  EXPECT_EQ(net.dav_services, 1 + 4);
  EXPECT_EQ(net.registrable_domain, "example.co.uk");
  EXPECT_EQ(net.http_hosts,
            (std::vector<std::string>{"mail.example.co.uk:8443", "mx.example.org", "jmap.example.org"}));
  EXPECT_EQ(net.service_urls,
            (std::vector<std::string>{"https://mail.example.co.uk:8443", "https://mx.example.org",
                                      "https://jmap.example.org", "imap.example.org", "mx.example.org"}));
  EXPECT_TRUE(net.jmap_or_webdav);

  // The base URL's host: with an explicit port only when it is not the
  // scheme's own; a registrable domain only for a domain name with a label
  // left of its public suffix.
  struct BaseCase {
    const char* url;
    std::optional<std::string> first_host;
    std::optional<std::string> registrable;
  };
  const BaseCase base_cases[] = {
      {"https://192.0.2.1:8443/", "192.0.2.1:8443", std::nullopt},
      {"https://[2001:db8::1]/", "[2001:db8::1]", std::nullopt},
      {"https://www.example.org.:443/", "www.example.org.", "example.org."},
      {"https://localhost/", "localhost", std::nullopt},
      {"not a url", std::nullopt, std::nullopt},
  };
  for (const BaseCase& c : base_cases) {
    SCOPED_TRACE(c.url);
    SettingsRegistry base(network_node(false, c.url));
    base.put_json_singleton(kNetSystemSettingsKind,
                            R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org", "services": {"smtp": {}}})");
    auto base_context = base.bootstrap();
    const NetworkConfig base_net = parse_network(base_context, kNetworkNow);
    EXPECT_EQ(base_net.http_hosts.empty() ? std::nullopt : std::optional(base_net.http_hosts[0]), c.first_host);
    EXPECT_EQ(base_net.registrable_domain, c.registrable);
    EXPECT_FALSE(base_net.jmap_or_webdav);
  }

  // Without a public URL the base URL takes the jmap service's own host.
  SettingsRegistry own(network_node());
  own.put_json_singleton(kNetSystemSettingsKind, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org",
      "services": {"jmap": {"hostname": "jmap.example.org"}, "imap": {}}})");
  auto own_context = own.bootstrap();
  const NetworkConfig own_net = parse_network(own_context, kNetworkNow);
  EXPECT_EQ(own_net.http.base_url, "https://jmap.example.org");
  EXPECT_EQ(own_net.hostname, "mx.example.org");
  EXPECT_EQ(own_net.service_urls, (std::vector<std::string>{"https://jmap.example.org", "mx.example.org"}));
}

TEST(NetworkSettings, AllowedAddressesAndExpiredObjects) {
  SettingsRegistry reg(network_node());
  reg.put_json(kNetAllowedIpKind, 1, R"({"address": "10.0.0.0/8", "createdAt": "2024-01-02T03:04:05Z"})");
  reg.put_json(kNetAllowedIpKind, 2,
               R"({"address": "10.0.0.0/8", "createdAt": "2024-01-02T03:04:05Z", "expiresAt": "2030-01-01T00:00:00Z"})");
  // Expires exactly now: deleted, not allowed.
  reg.put_json(kNetAllowedIpKind, 3,
               R"({"address": "192.0.2.7/32", "createdAt": "2024-01-02T03:04:05Z", "expiresAt": "2027-01-15T08:00:00Z"})");
  reg.put_json(kNetAllowedIpKind, 4,
               R"({"address": "127.0.0.1", "createdAt": "2024-01-02T03:04:05Z", "expiresAt": "2030-01-01T00:00:00Z"})");
  reg.put_json(kNetAllowedIpKind, 5,
               R"({"address": "2001:db8::/32", "createdAt": "2024-01-02T03:04:05Z", "expiresAt": "2030-01-01T00:00:00Z"})");
  reg.put_json_singleton(kNetSystemSettingsKind, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org",
      "proxyTrustedNetworks": {"192.0.2.9": true, "10.0.0.0/8": true}})");
  auto context = reg.bootstrap();
  const SecurityConfig security = parse_network(context, kNetworkNow).security;
  EXPECT_TRUE(context.issues().empty()) << network_issues(context)[0];
  constexpr std::uint64_t k2030 = 1'893'456'000;
  ASSERT_EQ(security.allowed_addresses.size(), 3u);
  EXPECT_EQ(security.allowed_addresses[0], (AllowedAddress{net_ipv4(127, 0, 0, 1), k2030}));
  EXPECT_EQ(security.allowed_addresses[1], (AllowedAddress{net_ipv4(192, 0, 2, 9), kNoExpiry}));
  EXPECT_TRUE(security.allowed_addresses[2].address.v6);
  ASSERT_EQ(security.allowed_ranges.size(), 2u);
  EXPECT_EQ(security.allowed_ranges[0].network.addr, net_ipv4(10, 0, 0, 0));
  EXPECT_EQ(security.allowed_ranges[0].expires, kNoExpiry);  // the first of the two objects
  EXPECT_EQ(security.allowed_ranges[1].expires, k2030);
  EXPECT_TRUE(security.any_allowed_range);

  auto gone = reg.registry.get(v1::registry::ObjectType(kNetAllowedIpKind), 3);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  auto kept = reg.registry.get(v1::registry::ObjectType(kNetAllowedIpKind), 4);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(*kept);
}

TEST(NetworkSettings, BanRulesAndPasswordPolicy) {
  SettingsRegistry recovery(network_node(true));
  recovery.put_json_singleton(kNetSecurityKind, R"({"authBanPeriod": 3600500, "scanBanPaths": {"*/WP-*": true}})");
  auto context = recovery.bootstrap();
  const SecurityConfig security = parse_network(context, kNetworkNow).security;
  EXPECT_TRUE(context.issues().empty());
  for (const BanRule* rule : {&security.abuse, &security.auth, &security.loiter, &security.scan}) {
    EXPECT_FALSE(rule->rate);
  }
  EXPECT_EQ(security.auth.period, 3600u);
  ASSERT_EQ(security.scan_paths.size(), 1u);
  EXPECT_TRUE(security.scan_paths[0].ignore_case());

  SettingsRegistry invalid(network_node());
  v1::registry::schema::Security empty_path;
  empty_path.scanBanPaths = {""};
  invalid.put_singleton(empty_path);
  auto invalid_context = invalid.bootstrap();
  const SecurityConfig defaults = parse_network(invalid_context, kNetworkNow).security;
  const auto issues = network_issues(invalid_context);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_TRUE(issues[0].starts_with("Validation { object_id: ObjectId { object: Security")) << issues[0];
  EXPECT_EQ(defaults.scan_paths.size(), 12u);
  EXPECT_EQ(defaults.abuse.rate, (NetworkRate{35, {86400, 0}}));
}

TEST(NetworkSettings, ContactForm) {
  struct Case {
    const char* form;
    bool present;
    std::string issue_start;
  };
  const Case cases[] = {
      {R"({"enable": true, "deliverTo": {"sales@example.org": true}})", true, ""},
      {R"({"enable": true})", false,
       "Build { object_id: ObjectId { object: HttpForm, " + std::string(kNetworkSingletonText) +
           " }, message: \"Contact form is enabled but no recipient addresses are configured\" }"},
      {R"({"enable": true, "deliverTo": {"sales@example.org": true}, "fieldHoneyPot": ""})", false,
       "Validation { object_id: ObjectId { object: HttpForm"},
      {R"({"enable": false, "deliverTo": {"sales@example.org": true}})", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    SettingsRegistry reg(network_node());
    reg.put_json_singleton(kNetHttpFormKind, c.form);
    auto context = reg.bootstrap();
    const NetworkConfig net = parse_network(context, kNetworkNow);
    const auto issues = network_issues(context);
    if (c.issue_start.empty()) {
      EXPECT_TRUE(issues.empty());
    } else {
      ASSERT_EQ(issues.size(), 1u);
      EXPECT_TRUE(issues[0].starts_with(c.issue_start)) << issues[0];
    }
    ASSERT_EQ(net.contact_form.has_value(), c.present);
    if (c.present) {
      EXPECT_EQ(net.contact_form->deliver_to, std::vector<std::string>{"sales@example.org"});
      EXPECT_EQ(net.contact_form->default_name, "Anonymous");
      EXPECT_EQ(net.contact_form->default_subject, "Contact form submission");
      EXPECT_EQ(net.contact_form->max_size, 102400u);
      EXPECT_EQ(net.contact_form->rate_limit, (NetworkRate{5, {3600, 0}}));
      EXPECT_FALSE(net.contact_form->default_from_address.empty());
    }
  }
}

TEST(NetworkSettings, AsnLookup) {
  SettingsRegistry dns(network_node());
  dns.put_json_singleton(kNetAsnKind, R"({"@type": "Dns", "zoneIpV4": "v4.example", "zoneIpV6": "v6.example"})");
  auto dns_context = dns.bootstrap();
  const auto dns_lookup = parse_network(dns_context, kNetworkNow).asn_lookup;
  const auto* by_dns = std::get_if<AsnDnsLookup>(&dns_lookup);
  ASSERT_TRUE(by_dns);
  EXPECT_EQ(by_dns->separator, "|");
  EXPECT_EQ(by_dns->index_asn, 0u);
  EXPECT_FALSE(by_dns->index_asn_name || by_dns->index_country);

  ::unsetenv("TW_TEST_ASN_TOKEN_UNSET");
  SettingsRegistry bearer(network_node());
  bearer.put_json_singleton(kNetAsnKind, R"({"@type": "Resource", "asnUrls": {"https://a.example/asn.csv": true},
      "httpAuth": {"@type": "Bearer", "bearerToken": {"@type": "EnvironmentVariable",
                                                      "variableName": "TW_TEST_ASN_TOKEN_UNSET"}}})");
  auto bearer_context = bearer.bootstrap();
  const auto disabled = parse_network(bearer_context, kNetworkNow).asn_lookup;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(disabled));
  const auto issues = network_issues(bearer_context);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_TRUE(issues[0].starts_with("Build { object_id: ObjectId { object: Asn, " + std::string(kNetworkSingletonText) +
                                    " }, message: \"Unable to build HTTP headers: "))
      << issues[0];

  ::setenv("TW_TEST_ASN_TOKEN_SET", "s3cret", 1);
  SettingsRegistry resource(network_node());
  resource.put_json_singleton(kNetAsnKind, R"({"@type": "Resource", "httpHeaders": {"X-Extra": "1"},
      "httpAuth": {"@type": "Bearer", "bearerToken": {"@type": "EnvironmentVariable",
                                                      "variableName": "TW_TEST_ASN_TOKEN_SET"}}})");
  auto resource_context = resource.bootstrap();
  const auto fetched = parse_network(resource_context, kNetworkNow).asn_lookup;
  ::unsetenv("TW_TEST_ASN_TOKEN_SET");
  EXPECT_TRUE(resource_context.issues().empty());
  const auto* by_files = std::get_if<AsnResourceLookup>(&fetched);
  ASSERT_TRUE(by_files);
  EXPECT_TRUE(by_files->asn_urls.empty() && by_files->geo_urls.empty());
  EXPECT_EQ(by_files->headers, (std::vector<std::pair<std::string, std::string>>{{"x-extra", "1"},
                                                                                 {"authorization", "Bearer s3cret"}}));
  EXPECT_EQ(by_files->refresh_interval, (NetworkDuration{86400, 0}));
}

TEST(NetworkSettings, AcmeChallengesTaskRetryAndTaskFlags) {
  constexpr const char* kProvider = R"({"contact": {"a@b.c": true}, "directory": "d", "accountKey": "k",
      "accountUri": "u", "description": "x", "challengeType": ")";
  SettingsRegistry reg(network_node());
  reg.put_json(kNetAcmeKind, 1, std::string(kProvider) + R"(Dns01"})");
  reg.put_json_singleton(kNetTaskManagerKind, R"({"alertAfter": 0, "strategy": {"@type": "ExponentialBackoff", "factor": 0.5}})");
  auto context = reg.bootstrap();
  v1::registry::schema::ClusterRole role;
  role.tasks.variant = v1::registry::schema::ClusterTaskGroup::kEnableSome;
  role.tasks.enableSome.taskTypes = {5, 5};
  context.set_cluster_role(v1::registry::Object::from(role));
  const NetworkConfig net = parse_network(context, kNetworkNow);
  EXPECT_FALSE(net.acme_tls_alpn);
  EXPECT_FALSE(net.acme_http);
  const auto issues = network_issues(context);
  ASSERT_EQ(issues.size(), 1u) << issues[0];
  EXPECT_TRUE(issues[0].starts_with("Validation { object_id: ObjectId { object: TaskManager")) << issues[0];
  EXPECT_LT(issues[0].find("Factor"), issues[0].find("AlertAfter")) << issues[0];
  EXPECT_EQ(net.task_retry.alert_after, 5u);
  ASSERT_TRUE(std::holds_alternative<TaskRetryBackoff>(net.task_retry.strategy));
  EXPECT_EQ(std::get<TaskRetryBackoff>(net.task_retry.strategy).factor, 2.0);
  for (std::size_t task = 0; task < kClusterTaskTypes; ++task) EXPECT_EQ(net.tasks[task], task == 5) << task;

  SettingsRegistry second(network_node());
  second.put_json(kNetAcmeKind, 1, std::string(kProvider) + R"(Dns01"})");
  second.put_json(kNetAcmeKind, 2, std::string(kProvider) + R"(Http01"})");
  second.put_json_singleton(kNetTaskManagerKind, R"({"strategy": {"@type": "FixedDelay", "delay": 1500}})");
  auto second_context = second.bootstrap();
  v1::registry::schema::ClusterRole disable;
  disable.tasks.variant = v1::registry::schema::ClusterTaskGroup::kDisableSome;
  disable.tasks.disableSome.taskTypes = {5};
  second_context.set_cluster_role(v1::registry::Object::from(disable));
  const NetworkConfig second_net = parse_network(second_context, kNetworkNow);
  EXPECT_FALSE(second_net.acme_tls_alpn);
  EXPECT_TRUE(second_net.acme_http);
  const auto* fixed = std::get_if<TaskRetryFixed>(&second_net.task_retry.strategy);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->delay, (NetworkDuration{1, 500'000'000}));
  for (std::size_t task = 0; task < kClusterTaskTypes; ++task) EXPECT_EQ(second_net.tasks[task], task != 5) << task;
}

}  // namespace
}  // namespace v1::common::config
