// The encryption gateway: disabled gives nothing, the activity flags of
// its policies, the keyserver check and the proxy reading.
#include "v1/common/config/encryption_gateway.h"

#include <gtest/gtest.h>

#include "v1/store/ephemeral_store.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {
namespace {

namespace schema = v1::registry::schema;

v1::store::registry::Bootstrap gateway_context() {
  return v1::store::registry::Bootstrap{
      v1::store::Registry(v1::store::Store(v1::store::EphemeralStore::create()), {})};
}

std::vector<std::string> gateway_issues(const v1::store::registry::Bootstrap& context) {
  std::vector<std::string> out;
  for (const auto& issue : context.issues()) out.push_back(v1::store::registry::issue_debug_form(issue));
  return out;
}

TEST(EncryptionGateway, DisabledGivesNothingWhateverElseIsSet) {
  auto context = gateway_context();
  schema::Encryption e;
  e.hkpServers = {"ftp://x"};
  e.gatewayOutbound = schema::Expression{.else_ = "no such thing ("};
  EXPECT_EQ(EncryptionGateway::parse(context, e), nullptr);
  EXPECT_TRUE(context.issues().empty());
}

TEST(EncryptionGateway, DefaultsAreActiveWithBothClients) {
  auto context = gateway_context();
  schema::Encryption e;
  e.gatewayEnable = true;
  auto g = EncryptionGateway::parse(context, e);
  ASSERT_TRUE(g);
  EXPECT_TRUE(context.issues().empty()) << gateway_issues(context)[0];
  EXPECT_TRUE(g->outbound_active);
  EXPECT_TRUE(g->harvest_active);
  EXPECT_EQ(g->outbound.conditions.size(), 1u);
  EXPECT_TRUE(g->key_client);
  EXPECT_TRUE(g->crl_client);
  EXPECT_EQ(g->key_client->policy, v1::utils::outbound::OutboundPolicy::PublicHttps);
  EXPECT_EQ(g->crl_client->policy, v1::utils::outbound::OutboundPolicy::PublicHttpOrHttps);
  EXPECT_EQ(g->source_timeout, std::chrono::milliseconds(5000));
}

struct PolicyCase {
  const char* outbound;
  const char* harvest;
  bool outbound_active, harvest_active;
};

TEST(EncryptionGateway, ActivityOfThePolicies) {
  const PolicyCase cases[] = {
      {"disable", "false", false, false},
      {"opportunistic", "0", true, false},
      {"required", "", true, false},
      {"disable", "true", false, true},
  };
  for (const auto& c : cases) {
    auto context = gateway_context();
    schema::Encryption e;
    e.gatewayEnable = true;
    e.gatewayOutbound = schema::Expression{.else_ = c.outbound};
    e.harvestKeys = schema::Expression{.else_ = c.harvest};
    auto g = EncryptionGateway::parse(context, e);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->outbound_active, c.outbound_active) << c.outbound;
    EXPECT_EQ(g->harvest_active, c.harvest_active) << c.harvest;
    EXPECT_TRUE(context.issues().empty()) << c.outbound << " " << c.harvest;
  }
}

TEST(EncryptionGateway, EmptyOutboundPolicyIsReported) {
  auto context = gateway_context();
  schema::Encryption e;
  e.gatewayEnable = true;
  e.gatewayOutbound = schema::Expression{};
  auto g = EncryptionGateway::parse(context, e);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->outbound_active);
  EXPECT_EQ(gateway_issues(context),
            (std::vector<std::string>{"Validation { object_id: ObjectId { object: Encryption, id: Id(20080258862541) "
                                      "}, errors: [Invalid { property: GatewayOutbound, value: \"Empty outbound "
                                      "policy: recipients are rejected until it is fixed\" }] }"}));
}

TEST(EncryptionGateway, KeyserversAreTrimmedAndTheFirstBadOneReported) {
  auto context = gateway_context();
  schema::Encryption e;
  e.gatewayEnable = true;
  e.hkpServers = {"  hkps://keys.example.org ", "http://keys.example.org", "ftp://keys.example.org",
                  "HTTPS://keys.example.org"};
  auto g = EncryptionGateway::parse(context, e);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->hkp_servers, (std::vector<std::string>{"hkps://keys.example.org", "http://keys.example.org",
                                                      "ftp://keys.example.org", "HTTPS://keys.example.org"}));
  ASSERT_EQ(context.issues().size(), 1u);
  EXPECT_NE(gateway_issues(context)[0].find("Keyserver http://keys.example.org must use https or hkps."),
            std::string::npos);
}

TEST(EncryptionGateway, ProxyTexts) {
  EXPECT_EQ(proxy_url("192.0.2.1:3128"), "http://192.0.2.1:3128");
  EXPECT_EQ(proxy_url("socks5h://127.0.0.1:1080"), "socks5h://127.0.0.1:1080");
  EXPECT_FALSE(proxy_url("proxy.example:8080"));  // the host name reads as the scheme

  auto context = gateway_context();
  schema::Encryption e;
  e.gatewayEnable = true;
  e.discoveryProxy = "proxy.example:8080";
  auto g = EncryptionGateway::parse(context, e);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->key_client);
  EXPECT_FALSE(g->crl_client);
  ASSERT_EQ(context.issues().size(), 1u);
  EXPECT_NE(gateway_issues(context)[0].find("property: DiscoveryProxy"), std::string::npos);
}

}  // namespace
}  // namespace v1::common::config
