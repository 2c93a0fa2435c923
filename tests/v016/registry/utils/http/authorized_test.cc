#include "v016/registry/utils/http/authorized.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_dir.h"
#include "v016/registry/secret_resolve.h"

namespace v016::registry::utils::http {
namespace {

schema::HttpAuth basic(std::string user, std::string password) {
  schema::HttpAuth a;
  a.variant = schema::HttpAuth::kBasic;
  a.basic.username = std::move(user);
  a.basic.secret.value.secret = std::move(password);
  return a;
}

schema::HttpAuth bearer(std::string token) {
  schema::HttpAuth a;
  a.variant = schema::HttpAuth::kBearer;
  a.bearer.bearerToken.value.secret = std::move(token);
  return a;
}

TEST(AuthorizedHeadersTest, Unauthenticated) {
  auto none = authorized_headers(schema::HttpAuth{}, {}, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->size(), 0u);
  auto json = authorized_headers(schema::HttpAuth{}, {{"Authorization", "keep"}}, "application/json");
  ASSERT_TRUE(json);
  EXPECT_EQ(*json->get("Content-Type"), "application/json");
  EXPECT_EQ(*json->get("authorization"), "keep");
}

TEST(AuthorizedHeadersTest, BasicAndBearerReplaceAuthorization) {
  auto b = authorized_headers(basic("admin", "pw"), {{"authorization", "old"}}, std::nullopt);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->size(), 1u);
  EXPECT_EQ(*b->get("authorization"), "Basic YWRtaW46cHc=");
  EXPECT_EQ(*authorized_headers(basic("", "pw"), {}, std::nullopt)->get("authorization"), "Basic OnB3");
  auto t = authorized_headers(bearer(" tok "), {{"Authorization", "old"}}, std::nullopt);
  EXPECT_EQ(*t->get("authorization"), "Bearer  tok ");
  EXPECT_EQ(authorized_headers(bearer("a\nb"), {}, std::nullopt).error(),
            "Invalid bearer token: failed to parse header value");
}

TEST(AuthorizedHeadersTest, HeaderList) {
  auto m = build_headers({{"X-Trace", "1"}, {"x-trace", "2"}, {"Content-Type", "text/plain"}, {" X-A ", " abc "},
                          {"X-Blank", "   "}, {"X-Lf", "v\n"}},
                         std::nullopt, std::nullopt, std::nullopt, "application/json");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m->get("x-trace"), "2");
  EXPECT_EQ(*m->get("content-type"), "text/plain");
  EXPECT_EQ(*m->get("x-a"), "abc");
  EXPECT_EQ(*m->get("x-blank"), "");
  EXPECT_EQ(*m->get("x-lf"), "v");
  EXPECT_EQ(m->size(), 5u);
  const std::pair<HeaderList, const char*> bad[] = {
      {{{"", "v"}}, "Invalid header : invalid HTTP header name"},
      {{{"X A", "v"}}, "Invalid header X A: invalid HTTP header name"},
      {{{"X-A", "a\nb"}, {"", "v"}}, "Invalid value a\nb: failed to parse header value"},
  };
  for (const auto& [list, error] : bad)
    EXPECT_EQ(build_headers(list, std::nullopt, std::nullopt, std::nullopt, std::nullopt).error(), error);
}

TEST(AuthorizedHeadersTest, SecretResolution) {
  tw::testing::TempDir dir;
  const auto path = dir.path() / "secret";
  std::ofstream(path) << "s3cret \n\n";
  schema::SecretKey file;
  file.variant = schema::SecretKey::kFile;
  file.file.filePath = " " + path.string() + " ";
  EXPECT_EQ(schema::resolve(file), "s3cret");
  std::ofstream(path) << " \n";
  EXPECT_EQ(schema::resolve(file).error(), "Secret in file '" + path.string() + "' is empty");
  file.file.filePath = (dir.path() / "missing").string();
  EXPECT_TRUE(schema::resolve(file).error().starts_with("Failed to read secret from file '" + file.file.filePath + "': "));
  file.file.filePath = "  ";
  EXPECT_EQ(schema::resolve(file).error(), "File path cannot be empty");

  schema::SecretKey env;
  env.variant = schema::SecretKey::kEnvironmentVariable;
  env.environmentVariable.variableName = " TW_REGISTRY_TEST_SECRET ";
  ::unsetenv("TW_REGISTRY_TEST_SECRET");
  EXPECT_EQ(schema::resolve(env).error(), "Environment variable 'TW_REGISTRY_TEST_SECRET' not found");
  ::setenv("TW_REGISTRY_TEST_SECRET", " v ", 1);
  EXPECT_EQ(schema::resolve(env), " v ");
  env.environmentVariable.variableName = "";
  EXPECT_EQ(schema::resolve(env).error(), "Variable name cannot be empty");

  schema::HttpAuth auth;
  auth.variant = schema::HttpAuth::kBearer;
  auth.bearer.bearerToken = env;
  EXPECT_EQ(authorized_headers(auth, {}, std::nullopt).error(), "Variable name cannot be empty");
}

TEST(AuthorizedClientTest, Builds) {
  auto client = authorized_client(basic("u", "p"), {{"User-Agent", "other"}}, "application/json",
                                  types::Duration::from_millis(5000), true);
  EXPECT_TRUE(client) << (client ? "" : client.error());
  EXPECT_EQ(authorized_client(bearer("a\x01"), {}, std::nullopt, {}, false).error(),
            "Invalid bearer token: failed to parse header value");
}

}  // namespace
}  // namespace v016::registry::utils::http
