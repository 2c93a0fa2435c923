#include "platform/http/client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <fstream>

#include "platform/http/test_https_server.h"
#include "platform/http/url.h"
#include "support/temp_dir.h"

namespace platform::http {
namespace {

using tw::testing::http_response;
using tw::testing::TestHttpsServer;

TlsClientConfig verifying() {
  auto roots = RootStore::load_system();
  EXPECT_TRUE(roots) << roots.error();
  TlsClientConfig tls;
  tls.roots = roots ? *roots : nullptr;
  tls.alpn = {"h2", "http/1.1"};
  return tls;
}

TlsClientConfig accepting_any() {
  TlsClientConfig tls;
  tls.verify_server = false;
  tls.alpn = {"h2", "http/1.1"};
  return tls;
}

HttpClient client(TlsClientConfig tls, RedirectPolicy redirect = RedirectPolicy::limited(10)) {
  auto c = HttpClientBuilder()
               .tls(std::move(tls))
               .connect_timeout(std::chrono::seconds(5))
               .timeout(std::chrono::seconds(10))
               .redirect(std::move(redirect))
               .no_proxy()
               .build();
  EXPECT_TRUE(c);
  return *c;
}

TEST(HttpClient, RefusesSelfSignedServerWhenVerifying) {
  TestHttpsServer server({http_response(200, "hello")});
  auto r = client(verifying()).get(server.url()).send();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::Tls) << r.error().message;
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, AcceptsInvalidCertificatesWhenTold) {
  for (tw::testing::CertificateOptions cert : {tw::testing::CertificateOptions{"localhost", false},
                                               tw::testing::CertificateOptions{"localhost", true},
                                               tw::testing::CertificateOptions{"wrong.example", false}}) {
    TestHttpsServer server({http_response(200, "hello", "X-Test: yes\r\n")}, cert);
    auto r = client(accepting_any()).get(server.url("/path?q=1")).header("X-Asked", "1").send();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "hello");
    EXPECT_EQ(r->header("x-test"), "yes");
    EXPECT_EQ(r->version, HttpVersion::Http11);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /path?q=1 HTTP/1.1\r\n"));
    EXPECT_NE(server.requests()[0].find("X-Asked: 1\r\n"), std::string::npos);
  }
}

TEST(HttpClient, VerifiesAgainstTheGivenRoots) {
  // With the server's own certificate as the only root, the check passes
  // for the right name and fails for another.
  TestHttpsServer server({http_response(200, "ok")});
  tw::testing::TempDir dir;
  std::ofstream(dir / "root.pem") << server.certificate_pem();
  auto roots = RootStore::load_file((dir / "root.pem").string());
  ASSERT_TRUE(roots) << roots.error();
  EXPECT_EQ((*roots)->certificate_count(), 1u);
  TlsClientConfig tls;
  tls.roots = *roots;
  tls.alpn = {"http/1.1"};
  auto good = HttpClientBuilder().tls(tls).no_proxy().resolve("localhost", server.port(), "127.0.0.1").build();
  auto r = good->get("https://localhost:" + std::to_string(server.port()) + "/").send();
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->body, "ok");
  r = good->get(server.url()).send();  // the certificate does not name 127.0.0.1
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::Tls);
}

TEST(HttpClient, RootStoreRefusesFilesWithoutCertificates) {
  tw::testing::TempDir dir;
  std::ofstream(dir / "empty.pem") << "";
  EXPECT_FALSE(RootStore::load_file((dir / "empty.pem").string()));
  EXPECT_FALSE(RootStore::load_file((dir / "missing.pem").string()));
  auto system = RootStore::load_system();
  ASSERT_TRUE(system) << system.error();
  EXPECT_GT((*system)->certificate_count(), 10u);
}

TEST(HttpClient, OffersTheConfiguredAlpnProtocols) {
  TestHttpsServer server({http_response(200, "")});
  TlsClientConfig h1 = accepting_any();
  h1.alpn = {"http/1.1"};
  ASSERT_TRUE(client(accepting_any()).get(server.url()).send());
  ASSERT_TRUE(client(h1).get(server.url()).send());
  auto offered = server.offered_alpn();
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], (std::vector<std::string>{"h2", "http/1.1"}));
  EXPECT_EQ(offered[1], (std::vector<std::string>{"http/1.1"}));
}

TEST(HttpClient, OffersTheConfiguredSuitesGroupsAndSignatureAlgorithms) {
  TestHttpsServer server({http_response(200, "ok")});
  TlsClientConfig tls = accepting_any();
  tls.tls13_cipher_suites = "TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256";
  tls.tls12_cipher_suites = "ECDHE-ECDSA-AES128-GCM-SHA256";
  tls.groups = "P-256:X25519";
  tls.signature_algorithms = "ed25519:ecdsa_secp256r1_sha256";
  auto r = client(tls).get(server.url()).send();
  ASSERT_TRUE(r) << r.error().message;
  const auto hellos = server.offered_tls();
  ASSERT_EQ(hellos.size(), 1u);
  const auto& hello = hellos[0];
  std::vector<uint16_t> suites;
  for (uint16_t s : hello.cipher_suites) {
    if (s != 0x00FF) suites.push_back(s);  // the renegotiation signal OpenSSL adds
  }
  EXPECT_EQ(suites, (std::vector<uint16_t>{0x1303, 0x1301, 0xC02B}));
  EXPECT_EQ(hello.groups, (std::vector<uint16_t>{0x0017, 0x001D}));
  EXPECT_EQ(hello.signature_schemes, (std::vector<uint16_t>{0x0807, 0x0403}));
}

TEST(HttpClient, AListTheLibraryRefusesFailsTheConnection) {
  const std::pair<std::string TlsClientConfig::*, const char*> cases[] = {
      {&TlsClientConfig::tls13_cipher_suites, "TLS_NO_SUCH_SUITE"},
      {&TlsClientConfig::tls12_cipher_suites, "NO-SUCH-CIPHER"},
      {&TlsClientConfig::groups, "NoSuchGroup"},
      {&TlsClientConfig::signature_algorithms, "no_such_scheme"},
  };
  for (const auto& [member, list] : cases) {
    TestHttpsServer server({http_response(200, "ok")});
    TlsClientConfig tls = accepting_any();
    tls.*member = list;
    auto r = client(tls).get(server.url()).send();
    ASSERT_FALSE(r) << list;
    EXPECT_EQ(r.error().kind, HttpError::Kind::Tls) << list;
    EXPECT_TRUE(server.offered_tls().empty()) << list;
  }
}

TEST(HttpClient, RedirectPolicies) {
  const std::string redirect = http_response(302, "", "Location: /next\r\n");
  {
    TestHttpsServer server({redirect, redirect, http_response(200, "end")});
    auto r = client(accepting_any()).get(server.url()).send();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->body, "end");
    EXPECT_EQ(server.requests().size(), 3u);
  }
  {
    TestHttpsServer server({redirect});
    auto r = client(accepting_any(), RedirectPolicy::limited(3)).get(server.url()).send();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, HttpError::Kind::TooManyRedirects);
    EXPECT_EQ(server.requests().size(), 4u);
  }
  {
    TestHttpsServer server({redirect});
    auto r = client(accepting_any(), RedirectPolicy::none()).get(server.url()).send();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 302);
  }
  {
    TestHttpsServer server({redirect});
    std::vector<std::string> seen;
    auto policy = RedirectPolicy::custom(
        [&](const std::vector<std::string>& visited,
            const std::string& target) -> std::expected<RedirectPolicy::Action, Refusal> {
          seen = visited;
          seen.push_back(target);
          return std::unexpected(Refusal{5, "refused"});
        });
    auto r = client(accepting_any(), policy).get(server.url()).send();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, HttpError::Kind::Redirect);
    EXPECT_EQ(r.error().cause, (Refusal{5, "refused"}));
    EXPECT_EQ(seen, (std::vector<std::string>{server.url(), server.url("/next")}));
  }
}

TEST(HttpClient, AddressFilterRefusesEveryAddress) {
  TestHttpsServer server({http_response(200, "")});
  auto c = HttpClientBuilder()
               .tls(accepting_any())
               .no_proxy()
               .address_filter({[](const sockaddr*) { return false; }, Refusal{5, "no"}})
               .build();
  auto r = c->get(server.url()).send();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::AddressRefused);
  EXPECT_EQ(r.error().cause, (Refusal{5, "no"}));
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, TimesOutOnASilentServer) {
  // A listening socket that never answers the handshake.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  auto c = HttpClientBuilder().tls(accepting_any()).no_proxy().timeout(std::chrono::milliseconds(200)).build();
  auto r = c->get("https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/").send();
  close(fd);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::Timeout);
}

TEST(Url, Parse) {
  auto u = Url::parse("HTTPS://User:Pa%20ss@Example.COM:8443/a?b");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->user, "User");
  EXPECT_EQ(u->password, "Pa ss");
  EXPECT_EQ(u->host, "example.com");
  EXPECT_EQ(u->port, 8443);
  u = Url::parse("http://[::ffff:10.0.0.1]/");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "::ffff:10.0.0.1");
  EXPECT_FALSE(Url::parse("not a url"));
  EXPECT_FALSE(Url::parse(""));
  u = Url::parse("ftp://example.com/x");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "ftp");
}

}  // namespace
}  // namespace platform::http
