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

// Code points of the cipher suites, groups and signature schemes every entry
// offers, in order: TLS_AES_256_GCM_SHA384, TLS_AES_128_GCM_SHA256,
// TLS_CHACHA20_POLY1305_SHA256; ECDHE_ECDSA and then ECDHE_RSA, each with
// AES_256_GCM_SHA384, AES_128_GCM_SHA256, CHACHA20_POLY1305_SHA256.
const std::vector<uint16_t> kTableSuites = {0x1302, 0x1301, 0x1303, 0xC02C, 0xC02B, 0xCCA9, 0xC030, 0xC02F, 0xCCA8};
// x25519, secp256r1, secp384r1.
const std::vector<uint16_t> kTableGroupIds = {0x001D, 0x0017, 0x0018};
// ecdsa_secp384r1_sha384, ecdsa_secp256r1_sha256, ecdsa_secp521r1_sha512,
// ed25519, rsa_pss_rsae_sha512/384/256, rsa_pkcs1_sha512/384/256.
const std::vector<uint16_t> kTableSchemes = {0x0503, 0x0403, 0x0603, 0x0807, 0x0806,
                                             0x0805, 0x0804, 0x0601, 0x0501, 0x0401};

// The offered suites without the renegotiation signalling value OpenSSL
// adds to every hello.
std::vector<uint16_t> suites_of(const tw::testing::OfferedTls& hello) {
  std::vector<uint16_t> out;
  for (uint16_t s : hello.cipher_suites) {
    if (s != 0x00FF) out.push_back(s);
  }
  return out;
}

TEST(TlsClientConfigs, EveryEntryOffersTheTableSuitesGroupsAndSchemes) {
  const auto& table = build_tls_client_config();
  ASSERT_TRUE(table) << table.error();
  for (std::size_t entry = 0; entry < table->size(); ++entry) {
    SCOPED_TRACE(entry);
    TestHttpsServer server({http_response(200, "ok")});
    auto client = platform::http::HttpClientBuilder()
                      .tls((*table)[entry])
                      .no_proxy()
                      .timeout(std::chrono::seconds(10))
                      .build();
    ASSERT_TRUE(client);
    auto r = client->get(server.url()).send();
    // The verifying entries refuse the self-signed server after its hello.
    EXPECT_EQ(r.has_value(), entry >= 2);
    const auto hellos = server.offered_tls();
    ASSERT_EQ(hellos.size(), 1u);
    EXPECT_EQ(suites_of(hellos[0]), kTableSuites);
    EXPECT_EQ(hellos[0].groups, kTableGroupIds);
    EXPECT_EQ(hellos[0].signature_schemes, kTableSchemes);
    if (entry % 2 == 1) {
      ASSERT_EQ(server.offered_alpn().size(), 1u);
      EXPECT_EQ(server.offered_alpn()[0], std::vector<std::string>{"http/1.1"});
    }
  }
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
  // rsa_pkcs1_sha256, ecdsa_secp256r1_sha256, rsa_pkcs1_sha384,
  // ecdsa_secp384r1_sha384, rsa_pkcs1_sha512, ecdsa_secp521r1_sha512,
  // rsa_pss_rsae_sha256/384/512, ed25519, ed448. The list also names
  // rsa_pkcs1_sha1 and ecdsa_sha1 first, but OpenSSL's security level keeps
  // SHA-1 schemes out of every hello.
  const std::vector<uint16_t> schemes = {0x0401, 0x0403, 0x0501, 0x0503, 0x0601, 0x0603,
                                         0x0804, 0x0805, 0x0806, 0x0807, 0x0808};
  ASSERT_EQ(server.offered_tls().size(), 1u);
  EXPECT_EQ(server.offered_tls()[0].signature_schemes, schemes);
}

}  // namespace
}  // namespace generic::utils::http
