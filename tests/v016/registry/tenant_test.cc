// A tenant's storage quotas beyond its case table
// (tests/fixtures/registry/v016/types/tenant.toml): the order they are kept in.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/tenant.h"

namespace v016::registry {
namespace {

using Quotas = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

constexpr std::uint16_t kMaxAccounts = 0;
constexpr std::uint16_t kMaxDomains = 2;
constexpr std::uint16_t kMaxDiskQuota = 10;

TEST(TenantTest, QuotasKeepTheOrderOfTheirNames) {
  testing::SchemaType<schema::Tenant> t("Tenant");
  EXPECT_EQ(t.read(R"({"quotas": {"maxAccounts": 10, "maxDiskQuota": 500}})").quotas,
            (Quotas{{kMaxAccounts, 10}, {kMaxDiskQuota, 500}}));
  // Members come in ascending byte order of their names, not as written.
  EXPECT_EQ(t.read(R"({"quotas": {"maxDomains": 1, "maxDiskQuota": 18446744073709551615, "maxAccounts": 0}})").quotas,
            (Quotas{{kMaxAccounts, 0}, {kMaxDiskQuota, UINT64_MAX}, {kMaxDomains, 1}}));
}

}  // namespace
}  // namespace v016::registry
