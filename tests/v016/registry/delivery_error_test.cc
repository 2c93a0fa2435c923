// Delivery errors read from JSON, and the name lookups of the delivery
// error types, cluster task types, tenant quotas and group tags.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/delivery.h"
#include "v016/registry/schema/trace_value.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::DeliveryError;

int lookup(std::string_view enumeration, std::string_view name) {
  return desc::find_type(enumeration)->enumeration->find(name);
}

TEST(DeliveryErrorTest, JsonForm) {
  SchemaType<DeliveryError> t("DeliveryError");
  EXPECT_EQ(t.read("{}"), DeliveryError{});
  EXPECT_EQ(t.read("[]"), DeliveryError{});
  auto m = t.read(R"({"errorType": "rateLimited", "responseCode": 451, "responseEnhanced": "4.7.1", "id": {}})");
  EXPECT_EQ(m, (DeliveryError{6, {}, {}, {}, 451, "4.7.1", {}}));
  EXPECT_EQ(t.read(R"(["rateLimited", null, null, null, 451, "4.7.1"])"), m);
  EXPECT_EQ(t.read(R"({"responseCode": 1000})").responseCode, 1000u);
  EXPECT_EQ(t.read_error(R"({"responseCode": -1})"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(t.read_error(R"({"responseCode": 451.0})"), "invalid type: floating point `451.0`, expected u64");
  EXPECT_EQ(t.read_error(R"({"responseCode": "451"})"), "invalid type: string \"451\", expected u64");
  EXPECT_FALSE(t.read(R"({"responseCode": null})").responseCode);
  EXPECT_EQ(t.read_error(R"({"errorType": "DnsError"})"), "unknown variant `DnsError`, there are no variants");
  EXPECT_EQ(t.read_error(R"({"errorType": "encryptionError"})"),
            "unknown variant `encryptionError`, there are no variants");
  EXPECT_EQ(t.read_error(R"({"errorMessage": 5})"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(t.read_error(R"({"errorType": null})"), "invalid type: null, expected a string");
  EXPECT_EQ(t.read_error(R"([5])"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(t.read(R"({"errorMessage": ""})").errorMessage, "");
  EXPECT_EQ(t.read(R"(["tlsError", "no"])"), (DeliveryError{3, "no", {}, {}, {}, {}, {}}));
  EXPECT_EQ(t.read_error(R"("x")"), "invalid type: string \"x\", expected struct DeliveryError");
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

namespace v016::registry {
namespace {

TEST(TraceValueIntegerTest, JsonForm) {
  testing::SchemaType<schema::TraceValueInteger> t("TraceValueInteger");
  EXPECT_EQ(t.read(R"({"value": -5, "other": "x"})").value, -5);
  EXPECT_EQ(t.read("{}").value, 0);
  EXPECT_EQ(t.read("[7]").value, 7);
  EXPECT_EQ(t.read_error(R"({"value": 9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(t.read_error(R"({"value": 1.5})"), "invalid type: floating point `1.5`, expected i64");
  EXPECT_EQ(t.read_error(R"({"value": "1"})"), "invalid type: string \"1\", expected i64");
  EXPECT_EQ(t.read_error("true"), "invalid type: boolean `true`, expected struct TraceValueInteger");
}

}  // namespace
}  // namespace v016::registry
