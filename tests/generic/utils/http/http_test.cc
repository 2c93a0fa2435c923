#include "generic/utils/http/http.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/http/test_https_server.h"
#include "support/temp_dir.h"

namespace generic::utils::http {
namespace {

using tw::testing::http_response;
using tw::testing::TestHttpsServer;

TEST(TlsClientConfigs, TableEntries) {
  const auto& table = build_tls_client_config();
  ASSERT_TRUE(table) << table.error();
  const std::vector<std::string> both{"h2", "http/1.1"}, h1{"http/1.1"};
  EXPECT_TRUE((*table)[0].verify_server);
  EXPECT_EQ((*table)[0].alpn, both);
  EXPECT_TRUE((*table)[1].verify_server);
  EXPECT_EQ((*table)[1].alpn, h1);
  EXPECT_FALSE((*table)[2].verify_server);
  EXPECT_EQ((*table)[2].alpn, both);
  EXPECT_FALSE((*table)[3].verify_server);
  EXPECT_EQ((*table)[3].alpn, h1);
  // One root store, shared by the verifying entries.
  EXPECT_EQ((*table)[0].roots, (*table)[1].roots);
  EXPECT_NE((*table)[0].roots, nullptr);
}

TEST(TlsClientConfigs, ConcurrentFirstUseSharesOneTable) {
  const TlsClientConfigs* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = &*build_tls_client_config(); });
  std::thread b([&] { seen[1] = &*build_tls_client_config(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
}

TEST(TlsClientConfigs, NoTrustedRoots) {
  tw::testing::TempDir dir;
  std::ofstream(dir / "empty.pem") << "";
  const LoadedRoots none = platform::http::RootStore::load_file((dir / "empty.pem").string());
  ASSERT_FALSE(none);
  EXPECT_EQ(make_tls_client_configs(none).error(), "Failed to load the platform certificate verifier");
  EXPECT_FALSE(builder_from(make_tls_client_configs(none), false));
  auto verifying = make_tls_connector_config(false, none);
  ASSERT_FALSE(verifying);
  EXPECT_TRUE(verifying.error().starts_with("Failed to build platform verifier: ")) << verifying.error();
  auto accepting = make_tls_connector_config(true, none);
  ASSERT_TRUE(accepting);
  EXPECT_FALSE(accepting->verify_server);
}

TEST(TlsConnectorConfig, Flags) {
  auto verifying = build_tls_connector_config(false);
  ASSERT_TRUE(verifying) << verifying.error();
  EXPECT_TRUE(verifying->verify_server);
  EXPECT_TRUE(verifying->alpn.empty());
  auto accepting = build_tls_connector_config(true);
  ASSERT_TRUE(accepting);
  EXPECT_FALSE(accepting->verify_server);
  EXPECT_TRUE(accepting->alpn.empty());
  EXPECT_EQ(accepting->signature_algorithms, kDummyVerifierSignatureSchemes);
}

TEST(HttpClientBuilder, SelfSignedServerNeedsTheFlag) {
  TestHttpsServer server({http_response(200, "hi")});
  auto strict = http_client_builder(false);
  ASSERT_TRUE(strict);
  auto r = strict->timeout(std::chrono::seconds(10)).no_proxy().build()->get(server.url()).send();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, platform::http::HttpError::Kind::Tls);

  auto lenient = http_client_builder(true);
  ASSERT_TRUE(lenient);
  r = lenient->timeout(std::chrono::seconds(10)).no_proxy().build()->get(server.url()).send();
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->body, "hi");
  // Entries 0 and 2 offer h2 before http/1.1.
  ASSERT_EQ(server.offered_alpn().size(), 2u);
  for (const auto& offered : server.offered_alpn()) {
    EXPECT_EQ(offered, (std::vector<std::string>{"h2", "http/1.1"}));
  }
}

TEST(HttpClientBuilder, AcceptsTheDummyVerifierConnectorSchemes) {
  // A connector configuration that accepts any certificate also completes a
  // handshake with its own signature-scheme list.
  TestHttpsServer server({http_response(200, "x")});
  auto tls = build_tls_connector_config(true);
  ASSERT_TRUE(tls);
  auto client = platform::http::HttpClientBuilder().tls(*tls).no_proxy().timeout(std::chrono::seconds(10)).build();
  auto r = client->get(server.url()).send();
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(server.offered_alpn().empty());  // connectors offer no ALPN
}

}  // namespace
}  // namespace generic::utils::http
