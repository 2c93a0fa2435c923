// The name lookups of the delivery error types, cluster task types, tenant
// quotas and group tags. (Delivery errors read from JSON have a case table:
// tests/fixtures/registry/v016/types/delivery_error.toml.)
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/delivery.h"

namespace v016::registry {
namespace {

using namespace testing;

int lookup(std::string_view enumeration, std::string_view name) {
  return desc::find_type(enumeration)->enumeration->find(name);
}

TEST(DeliveryErrorTest, NameLookups) {
  EXPECT_EQ(lookup("ClusterTaskType", "storeMaintenance"), 0);
  EXPECT_EQ(lookup("ClusterTaskType", "taskScheduler"), 9);
  for (const char* none : {"TaskScheduler", "storeMaintenance ", ""}) EXPECT_EQ(lookup("ClusterTaskType", none), -1);
  EXPECT_EQ(lookup("TenantStorageQuota", "maxOauthClients"), 5);
  EXPECT_EQ(lookup("TenantStorageQuota", "maxOAuthClients"), -1);
  EXPECT_EQ(lookup("TenantStorageQuota", "maxDiskQuota"), 10);
  EXPECT_EQ(lookup("DeliveryErrorType", "io"), 8);
  EXPECT_EQ(lookup("DeliveryErrorType", "IO"), -1);
  EXPECT_EQ(lookup("ClusterTaskGroupType", "EnableSome"), 2);
  EXPECT_EQ(lookup("ClusterListenerGroupType", "DisableSome"), 3);
  EXPECT_EQ(lookup("ClusterTaskGroupType", "enableSome"), -1);
}

}  // namespace
}  // namespace v016::registry
