#include "v1/utils/outbound/outbound_client.h"

#include <gtest/gtest.h>

#include "platform/http/test_https_server.h"

namespace v1::utils::outbound {
namespace {

using tw::testing::http_response;
using tw::testing::TestHttpsServer;

platform::http::HttpClientBuilder configured() {
  platform::http::TlsClientConfig tls;
  tls.verify_server = false;
  tls.alpn = {"http/1.1"};
  platform::http::HttpClientBuilder b;
  b.tls(tls).timeout(std::chrono::seconds(10));
  return b;
}

TEST(GuardedGet, ChecksTheUrlBeforeTheClient) {
  EXPECT_EQ(guarded_get(OutboundPolicy::PublicHttps, std::nullopt, "not a url").error(), OutboundError::InvalidUrl);
  // A refused URL gives the refusal even without a client.
  EXPECT_EQ(guarded_get(OutboundPolicy::PublicHttps, std::nullopt, "https://10.0.0.1/").error(),
            OutboundError::NonPublicAddress);
  EXPECT_EQ(guarded_get(OutboundPolicy::PublicHttps, std::nullopt, "https://example.com/").error(),
            OutboundError::Unavailable);
  auto client = OutboundClient::build(configured(), OutboundPolicy::PublicHttps, true);
  ASSERT_TRUE(client);
  auto request = guarded_get(OutboundPolicy::PublicHttps, client, "https://example.com/a");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url(), "https://example.com/a");
  EXPECT_EQ(request->method(), "GET");
}

TEST(OutboundClient, RestrictedClientRefusesPrivateAddressesAtConnectionTime) {
  TestHttpsServer server({http_response(200, "ok")});
  // A public-looking name that resolves to the loopback address.
  auto builder = configured();
  builder.resolve("www.example.com", server.port(), "127.0.0.1");
  auto client = OutboundClient::build(builder, OutboundPolicy::PublicHttps, true);
  ASSERT_TRUE(client);
  const std::string url = "https://www.example.com:" + std::to_string(server.port()) + "/";
  auto r = client->client.get(url).send();
  ASSERT_FALSE(r);
  EXPECT_EQ(cause_of(r.error()), OutboundError::NonPublicAddress);
  EXPECT_TRUE(server.requests().empty());

  // Unrestricted, the same client set-up reaches the server.
  auto open = OutboundClient::build(builder, OutboundPolicy::Unrestricted, true);
  ASSERT_TRUE(open);
  r = open->client.get(url).send();
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->body, "ok");
}

TEST(OutboundClient, RedirectHandling) {
  TestHttpsServer server({http_response(302, "", "Location: https://127.0.0.1/next\r\n")});
  // An unrestricted client reaches the server; its restricted redirect check
  // is what a restricted client applies to the loopback target.
  auto open = OutboundClient::build(configured(), OutboundPolicy::Unrestricted, false);
  ASSERT_TRUE(open);
  auto r = open->client.get(server.url()).send();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);  // redirects not followed: the response itself
  EXPECT_EQ(check_redirect(OutboundPolicy::PublicHttps, 1, *r->header("location")).error(),
            OutboundError::NonPublicAddress);
}

}  // namespace
}  // namespace v1::utils::outbound
