#include "target_v1/key_lists.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace target_v1::key_lists {
namespace {

TEST(KeyLists, RegistryKeysByName) {
  const auto tenant = *v1::registry::ObjectType::parse("Tenant");
  const auto with_prefix = registry_keys_by_name({{7, "x:Tenant"}});
  const auto plain = registry_keys_by_name({{7, "Tenant"}});
  ASSERT_EQ(with_prefix.size(), 1u);
  EXPECT_EQ(with_prefix, plain);
  v1::store::Bytes expected = {static_cast<uint8_t>(tenant.id() >> 8), static_cast<uint8_t>(tenant.id()), 0, 0, 0, 0,
                               0, 0, 0, 7};
  EXPECT_EQ(plain[0].key, expected);
  EXPECT_TRUE(registry_keys_by_name({{std::nullopt, "DataStore"}, {3, "x:"}, {3, "NoSuchKind"}, {3, "x"}}).empty());
}

TEST(KeyLists, SingletonIdWithoutId) {
  const auto kind = *v1::registry::ObjectType::parse("Tenant");
  const auto keys = registry_keys({{std::nullopt, kind}, {std::nullopt, v1::registry::ObjectType(28)}});
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(v1::store::Bytes(keys[0].key.begin() + 2, keys[0].key.end()), ::support::hex("000012434CB24DCD"));
}

TEST(KeyLists, GlobalRecords) {
  const std::vector<GlobalRecordRef> records = {{1, 0, 5}, {2, 0, 9}, {1, 1, 6}, {3, 0, 1}};
  const auto reports = internal_report_keys(records);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].key, ::support::hex("00210000000000000005"));  // DmarcInternalReport 33
  EXPECT_EQ(reports[1].key, ::support::hex("00710000000000000006"));  // TlsInternalReport 113
  EXPECT_EQ(reports[0].subspace, reports[1].subspace);
  const auto tasks = task_keys(records);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].subspace, 'f');
  EXPECT_EQ(tasks[0].key, ::support::hex("000000000000000009"));
}

}  // namespace
}  // namespace target_v1::key_lists
