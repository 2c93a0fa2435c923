#include "v016/utils/http/http.h"

#include <gtest/gtest.h>

#include "platform/http/test_https_server.h"

namespace v016::utils::http {
namespace {

using tw::testing::http_response;
using tw::testing::TestHttpsServer;

TEST(V016Http, OwnTableWithTheSameEntries) {
  const auto& table = build_tls_client_config();
  ASSERT_TRUE(table) << table.error();
  EXPECT_TRUE((*table)[0].verify_server);
  EXPECT_FALSE((*table)[2].verify_server);
  EXPECT_EQ((*table)[3].alpn, (std::vector<std::string>{"http/1.1"}));
}

TEST(V016Http, DefaultClientVerifiesCertificates) {
  TestHttpsServer server({http_response(200, "hi")});
  auto client = default_http_client();
  ASSERT_TRUE(client);
  auto r = client->get(server.url()).timeout(std::chrono::seconds(10)).send();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, platform::http::HttpError::Kind::Tls);
  auto lenient = http_client_builder(true);
  ASSERT_TRUE(lenient);
  r = lenient->no_proxy().build()->get(server.url()).timeout(std::chrono::seconds(10)).send();
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->body, "hi");
}

}  // namespace
}  // namespace v016::utils::http
