// The Directory kind's tenant index keys (a hook). The stored forms, defaults
// and generic values of the settings kinds have case tables:
// tests/fixtures/registry/v016/coordinator.toml, data_retention.toml,
// directory.toml.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/index_key.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;

TEST(DirectoryKindTest, TenantKeys) {
  IndexKeys none;
  read("Directory", R"({"@type": "Sql"})").index_keys(none);
  EXPECT_TRUE(none.empty());
  for (const char* json : {R"({"@type": "Ldap", "memberTenantId": "b"})", R"({"@type": "Sql", "memberTenantId": "b"})",
                           R"({"@type": "Oidc", "memberTenantId": "b"})"}) {
    IndexKeys keys, expected;
    read("Directory", json).index_keys(keys);
    add_tenant_keys(expected, 1);
    EXPECT_EQ(keys, expected) << json;
  }
}

}  // namespace
}  // namespace v016::registry
