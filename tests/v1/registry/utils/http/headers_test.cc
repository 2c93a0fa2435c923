#include "v1/registry/utils/http/headers.h"

#include <gtest/gtest.h>

#include "platform/http/test_https_server.h"

namespace v1::registry::utils::http {
namespace {

using None = std::nullopt_t;
constexpr None none = std::nullopt;

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(BuildHeaders, NothingGivenIsAnEmptyMap) {
  auto m = build_headers({}, none, none, none, none);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->size(), 0u);
}

TEST(BuildHeaders, ExtraHeadersAreTrimmedAndLowerCased) {
  auto m = build_headers({{" X-Request-Tag ", " blue "}, {"x-a", "1"}, {"X-A", "2"}, {"x-tab", "a\tb"}}, none,
                         none, none, "application/json");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->entries(), (Entries{{"content-type", "application/json"},
                                   {"x-request-tag", "blue"},
                                   {"x-a", "2"},
                                   {"x-tab", "a\tb"}}));
  EXPECT_EQ(m->find("X-REQUEST-TAG"), "blue");
}

TEST(BuildHeaders, ContentTypeAndAuthorizationPairs) {
  auto m = build_headers({{"Content-Type", "text/plain"}, {"Authorization", "Token t"}}, none, none, none,
                         "application/json");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->find("content-type"), "text/plain");
  EXPECT_EQ(m->find("authorization"), "Token t");  // kept without credentials
  auto basic = build_headers({{"Authorization", "Token t"}}, "u", "p", none, none);
  EXPECT_EQ(basic->find("authorization"), "Basic dTpw");
  auto bearer = build_headers({{"Authorization", "Token t"}}, none, none, "tok", none);
  EXPECT_EQ(bearer->find("authorization"), "Bearer tok");
}

TEST(BuildHeaders, BasicCredentials) {
  struct Case {
    const char* user;
    const char* secret;
    const char* header;
  } cases[] = {
      {"user", "pass", "Basic dXNlcjpwYXNz"},
      {"", "secret", "Basic OnNlY3JldA=="},
      {"user", "", "Basic dXNlcjo="},
      {"", "", "Basic Og=="},
  };
  for (const auto& c : cases) {
    auto m = build_headers({}, c.user, c.secret, "ignored", none);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->find("authorization"), c.header);
  }
  // A user name without a secret is no Basic authentication.
  EXPECT_EQ(build_headers({}, "user", none, none, none)->find("authorization"), std::nullopt);
}

TEST(BuildHeaders, Refusals) {
  struct Case {
    HeaderList headers;
    std::optional<std::string_view> token;
    std::optional<std::string_view> content_type;
    const char* error;
  } cases[] = {
      {{{"X Tag", "v"}}, none, none, "Invalid header X Tag: invalid HTTP header name"},
      {{{"x:tag", "v"}}, none, none, "Invalid header x:tag: invalid HTTP header name"},
      {{{"   ", "v"}}, none, none, "Invalid header    : invalid HTTP header name"},
      {{{"x-ok", "v"}, {"x-bad", "a\nb"}}, none, none, "Invalid value a\nb: failed to parse header value"},
      {{}, none, "text/\x01", "Invalid content type text/\x01: failed to parse header value"},
      {{}, "tok\n", none, "Invalid bearer token: failed to parse header value"},
  };
  for (const auto& c : cases) {
    auto m = build_headers(c.headers, none, none, c.token, c.content_type);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), c.error);
  }
}

TEST(BuildRegistryHttpClient, RequestsCarryTheHeadersAndTheUserAgent) {
  tw::testing::TestHttpsServer server({tw::testing::http_response(200, "ok")});
  auto client = build_registry_http_client({{"User-Agent", "other"}, {"X-Extra", "1"}}, none, none, "tok",
                                           "application/json", types::Duration{5, 0}, true);
  ASSERT_TRUE(client) << client.error();
  auto r = client->get(server.url()).send();
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_NE(request.find("user-agent: Tarnwick/1.0.0\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("other"), std::string::npos) << request;
  EXPECT_NE(request.find("x-extra: 1\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("authorization: Bearer tok\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("content-type: application/json\r\n"), std::string::npos) << request;
}

TEST(BuildRegistryHttpClient, HeaderFailuresComeFirst) {
  auto client = build_registry_http_client({{"bad name", "v"}}, none, none, none, none, {}, false);
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error(), "Invalid header bad name: invalid HTTP header name");
}

}  // namespace
}  // namespace v1::registry::utils::http
