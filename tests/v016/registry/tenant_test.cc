// A tenant's storage quotas read from JSON: quota names mapped to limits,
// kept in the order of the parsed object.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/tenant.h"

namespace v016::registry {
namespace {

using Quotas = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

constexpr std::uint16_t kMaxAccounts = 0;
constexpr std::uint16_t kMaxDomains = 2;
constexpr std::uint16_t kMaxDiskQuota = 10;

TEST(TenantTest, Quotas) {
  testing::SchemaType<schema::Tenant> t("Tenant");
  EXPECT_EQ(t.read(R"({"quotas": {"maxAccounts": 10, "maxDiskQuota": 500}})").quotas,
            (Quotas{{kMaxAccounts, 10}, {kMaxDiskQuota, 500}}));
  // Members come in ascending byte order of their names, not as written.
  EXPECT_EQ(t.read(R"({"quotas": {"maxDomains": 1, "maxDiskQuota": 18446744073709551615, "maxAccounts": 0}})").quotas,
            (Quotas{{kMaxAccounts, 0}, {kMaxDiskQuota, UINT64_MAX}, {kMaxDomains, 1}}));
  EXPECT_EQ(t.read(R"({"quotas": {}})").quotas, Quotas{});
  EXPECT_EQ(t.read("{}").quotas, Quotas{});

  const std::pair<const char*, const char*> errors[] = {
      {R"({"quotas": {"maxaccounts": 10}})", "unknown variant `maxaccounts`, there are no variants"},
      {R"({"quotas": {"maxAccounts": 1, "maxEmails": 1}})", "unknown variant `maxEmails`, there are no variants"},
      {R"({"quotas": {"maxAccounts": -1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"quotas": {"maxAccounts": 1.5}})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"quotas": {"maxAccounts": "10"}})", "invalid type: string \"10\", expected u64"},
      {R"({"quotas": {"maxAccounts": null}})", "invalid type: null, expected u64"},
      {R"({"quotas": []})", "invalid type: sequence, expected a valid map"},
      {R"({"quotas": 5})", "invalid type: integer `5`, expected a valid map"},
  };
  for (const auto& [json, error] : errors) EXPECT_EQ(t.read_error(json), error) << json;
}

}  // namespace
}  // namespace v016::registry
