// A setting's `httpAuth`, read from its JSON form, turned into request
// headers.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/utils/http/http_auth.h"

namespace v1::registry::utils::http {
namespace {

schema::HttpAuth read(const char* json) {
  schema::HttpAuth auth{};
  auto e = engine::read_json(*desc::find_type("HttpAuth"), platform::json::Json::parse(json), &auth, {});
  EXPECT_FALSE(e) << e->text();
  return auth;
}

TEST(HttpAuthCredentials, EachVariantGivesItsHeader) {
  const auto none = read(R"({"@type": "Unauthenticated"})");
  auto m = authorized_headers({}, credentials_of(none), std::nullopt);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->find("authorization"));

  const auto basic = read(R"({"@type": "Basic", "username": "u", "secret": {"@type": "Value", "secret": "p"}})");
  m = authorized_headers({}, credentials_of(basic), std::nullopt);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->find("authorization"), "Basic dTpw");

  ::setenv("TW_REG1B_TOKEN", "tok", 1);
  const auto bearer =
      read(R"({"@type": "Bearer", "bearerToken": {"@type": "EnvironmentVariable", "variableName": "TW_REG1B_TOKEN"}})");
  m = authorized_headers({}, credentials_of(bearer), std::nullopt);
  ::unsetenv("TW_REG1B_TOKEN");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->find("authorization"), "Bearer tok");
}

}  // namespace
}  // namespace v1::registry::utils::http
