#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "v1/registry/utils/http/headers.h"

namespace v1::registry::utils::http {
namespace {

using secret::SecretSource;

TEST(AuthorizedHeaders, Unauthenticated) {
  auto m = authorized_headers({{"Authorization", "keep"}}, HttpCredentials::none(), std::nullopt);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->find("authorization"), "keep");
}

TEST(AuthorizedHeaders, BasicWithHeldPassword) {
  auto m = authorized_headers({}, HttpCredentials::basic("", SecretSource::Held, ""), "application/json");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->find("authorization"), "Basic Og==");
  EXPECT_EQ(m->find("content-type"), "application/json");
}

TEST(AuthorizedHeaders, BearerFromFileLosesItsLineFeed) {
  tw::testing::TempDir dir;
  std::ofstream(dir / "token") << "tok\n";
  auto m = authorized_headers({}, HttpCredentials::bearer(SecretSource::File, (dir / "token").string()),
                              std::nullopt);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->find("authorization"), "Bearer tok");
}

TEST(AuthorizedHeaders, BearerFromVariableKeepsItsLineFeedAndFails) {
  ::setenv("TW_REG1_BEARER", "tok\n", 1);
  auto m = authorized_headers({}, HttpCredentials::bearer(SecretSource::EnvironmentVariable, "TW_REG1_BEARER"),
                              std::nullopt);
  ::unsetenv("TW_REG1_BEARER");
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "Invalid bearer token: failed to parse header value");
}

TEST(AuthorizedHeaders, ResolutionFailureComesBeforeAnyHeader) {
  ::unsetenv("TW_REG1_NO_SUCH");
  auto m = authorized_headers({{"bad name", "v"}},
                              HttpCredentials::basic("u", SecretSource::EnvironmentVariable, "TW_REG1_NO_SUCH"),
                              std::nullopt);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "Environment variable 'TW_REG1_NO_SUCH' not found");
  auto c = build_authorized_client({}, HttpCredentials::bearer(SecretSource::File, " "), std::nullopt, {}, false);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), "File path cannot be empty");
}

}  // namespace
}  // namespace v1::registry::utils::http
