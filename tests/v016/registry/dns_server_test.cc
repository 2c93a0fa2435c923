// The DNS server union beyond its case tables
// (tests/fixtures/registry/v016/types/dns_server*.toml): every provider's
// default and field order at once, the numbers that names read as (the
// generic value shows only names), and the order of numbered zone keys
// (a JSON object's members come sorted as texts).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "type_test_util.h"
#include "v016/registry/schema/dns_server.h"
#include "v016/registry/secrets.h"

namespace v016::registry {
namespace {

using namespace testing;
using platform::json::Json;
using schema::DnsServer;

const SchemaType<DnsServer>& dns_server() {
  static const SchemaType<DnsServer> t("DnsServer");
  return t;
}

// The value is large (one body per provider): kept off the stack.
std::unique_ptr<DnsServer> read_dns_server(std::string_view text) {
  auto out = std::make_unique<DnsServer>();
  *out = dns_server().read(text);
  return out;
}

// Every provider given only its tag, as an object or as an array, holds its
// defaults: its own fields empty (texts, secrets and optional values) or at
// their documented value, then the seven shared fields at theirs, last and
// in their fixed order.
TEST(DnsServerTest, EveryProviderGivenOnlyItsTagHoldsItsDefaults) {
  const auto& u = *dns_server().type().union_;
  ASSERT_EQ(u.variants.size(), 71u);
  const Json empty_key = Json::parse(R"({"@type": "Value", "secret": ""})");
  const Json empty_text = Json::parse(R"({"@type": "Text", "secret": ""})");
  const Json none = Json::parse(R"({"@type": "None"})");
  // Own fields whose default is neither empty nor false, by provider.
  const Json documented = {
      {"Tsig", {{"host", "0.0.0.0"}, {"port", 53}, {"protocol", "udp"}, {"tsigAlgorithm", "hmac-sha512"}}},
      {"AzureDns", {{"environment", "public"}}},
      {"Ovh", {{"ovhEndpoint", "ovh-eu"}}},
      {"Route53", {{"region", "us-east-1"}, {"sessionToken", none}}},
      {"HuaweiCloud", {{"region", "ap-southeast-1"}}},
      {"Alidns", {{"securityToken", none}}},
      {"Inwx", {{"sharedSecret", none}}},
      {"Lightsail", {{"sessionToken", none}}},
      {"TencentCloud", {{"sessionToken", none}}},
      {"OracleCloud", {{"privateKeyPassword", none}}},
      {"Hurricane", {{"credentials", Json::object()}}},
      {"Joker", {{"auth", Json::parse(R"({"@type": "ApiKey", "apiKey": {"@type": "Value", "secret": ""}})")}}},
  };
  const std::vector<std::pair<std::string, Json>> shared = {
      {"description", ""},       {"memberTenantId", nullptr},     {"timeout", 30000},
      {"ttl", 300000},           {"pollingInterval", 15000},      {"propagationTimeout", 60000},
      {"propagationDelay", nullptr},
  };
  ShowSecrets show;
  for (std::size_t i = 0; i < u.variants.size(); ++i) {
    const auto& variant = u.variants[i];
    const std::string name(variant.name);
    SCOPED_TRACE(name);
    auto from_object = read_dns_server(R"({"@type": ")" + name + R"("})");
    auto from_array = read_dns_server(R"([")" + name + R"("])");
    auto expected = std::make_unique<DnsServer>();
    expected->variant = static_cast<std::uint16_t>(i);
    EXPECT_TRUE(*from_object == *expected);
    EXPECT_TRUE(*from_array == *expected);
    if (variant.body == nullptr) continue;

    const auto value = engine::to_value(dns_server().type(), from_object.get());
    const auto& entries = *value.as_object();
    const std::size_t fields = variant.body->fields.size();
    ASSERT_EQ(entries.size(), fields + 1);  // and "@type"
    ASSERT_GT(fields, shared.size());
    for (std::size_t k = 0; k < shared.size(); ++k) {
      const auto& [key, v] = entries[fields - shared.size() + k];
      EXPECT_EQ(key.text(), shared[k].first);
      EXPECT_EQ(v.to_json(), shared[k].second) << shared[k].first;
    }
    for (std::size_t k = 0; k + shared.size() < fields; ++k) {
      const std::string key(entries[k].first.text());
      const Json v = entries[k].second.to_json();
      if (documented.contains(name) && documented[name].contains(key)) {
        EXPECT_EQ(v, documented[name][key]) << key;
      } else {
        EXPECT_TRUE(v == "" || v == nullptr || v == false || v == empty_key || v == empty_text) << key << ": " << v;
      }
    }
  }
}

TEST(DnsServerTest, TagNamesReadAsTheirNumbers) {
  const std::vector<std::pair<std::string, std::uint16_t>> cases = {
      {"Tsig", 0}, {"Deprecated1", 1}, {"Cloudflare", 2}, {"GoogleCloudDns", 11},
      {"Ddnss", 21}, {"Vultr", 67}, {"UltraDns", 64}, {"PowerDns", 70},
  };
  for (const auto& [name, number] : cases) {
    EXPECT_EQ(read_dns_server(R"({"@type": ")" + name + R"("})")->variant, number) << name;
    EXPECT_EQ(read_dns_server(R"([")" + name + R"("])")->variant, number) << name;
  }
}

TEST(DnsServerTest, EnumerationNamesReadAsTheirNumbers) {
  struct Case {
    const char* json;
    std::uint16_t (*number)(const DnsServer&);
    std::uint16_t expected;
  };
  const auto algorithm = [](const DnsServer& v) { return v.tsig.tsigAlgorithm; };
  const auto protocol = [](const DnsServer& v) { return v.tsig.protocol; };
  const auto endpoint = [](const DnsServer& v) { return v.ovh.ovhEndpoint; };
  const auto environment = [](const DnsServer& v) { return v.azureDns.environment; };
  const Case cases[] = {
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-md5"})", algorithm, 0},
      {R"({"@type": "Tsig", "tsigAlgorithm": "gss"})", algorithm, 1},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha1"})", algorithm, 2},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha224"})", algorithm, 3},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha256"})", algorithm, 4},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha256-128"})", algorithm, 5},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha384"})", algorithm, 6},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha384-192"})", algorithm, 7},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha512"})", algorithm, 8},
      {R"({"@type": "Tsig", "tsigAlgorithm": "hmac-sha512-256"})", algorithm, 9},
      {R"({"@type": "Tsig", "protocol": "udp"})", protocol, 0},
      {R"({"@type": "Tsig", "protocol": "tcp"})", protocol, 1},
      {R"({"@type": "Ovh", "ovhEndpoint": "ovh-eu"})", endpoint, 0},
      {R"({"@type": "Ovh", "ovhEndpoint": "ovh-ca"})", endpoint, 1},
      {R"({"@type": "Ovh", "ovhEndpoint": "kimsufi-eu"})", endpoint, 2},
      {R"({"@type": "Ovh", "ovhEndpoint": "kimsufi-ca"})", endpoint, 3},
      {R"({"@type": "Ovh", "ovhEndpoint": "soyoustart-eu"})", endpoint, 4},
      {R"({"@type": "Ovh", "ovhEndpoint": "soyoustart-ca"})", endpoint, 5},
      {R"({"@type": "AzureDns", "environment": "public"})", environment, 0},
      {R"({"@type": "AzureDns", "environment": "china"})", environment, 1},
      {R"({"@type": "AzureDns", "environment": "us-government"})", environment, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.number(*read_dns_server(c.json)), c.expected) << c.json;
}

TEST(DnsServerTest, ZoneKeysAreOrderedByNumber) {
  // The object yields "10" before "2", and "01" before "1".
  auto v = read_dns_server(R"({"@type": "Hurricane", "credentials": {
      "10": {"zone": "ten"}, "2": {"zone": "two"}, "01": {"zone": "first one"}, "1": {"zone": "one"}}})");
  const auto& credentials = v->hurricane.credentials;
  ASSERT_EQ(credentials.size(), 3u);
  EXPECT_EQ(credentials[0].number, 1u);
  EXPECT_EQ(credentials[0].value.zone, "one");
  EXPECT_EQ(credentials[1].number, 2u);
  EXPECT_EQ(credentials[1].value.zone, "two");
  EXPECT_EQ(credentials[2].number, 10u);
  EXPECT_EQ(credentials[2].value.zone, "ten");
}

}  // namespace
}  // namespace v016::registry
