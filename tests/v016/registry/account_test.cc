// The Account kind beyond its case table
// (tests/fixtures/registry/v016/account.toml): defaults that depend on the
// time of reading and a stored quota at the top of its range.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Account;

const char* kAccount = "Account";

TEST(AccountTest, GroupDefaults) {
  auto group = read(kAccount, R"({"@type": "Group"})");
  const auto& g = *group.get<Account>();
  EXPECT_EQ(g.variant, Account::kGroup);
  EXPECT_EQ(g.group.domainId, types::kUnsetId);
  EXPECT_GT(g.group.createdAt, 1700000000);
}

TEST(AccountTest, StoredQuotaOfTheLargestKeyAndValue) {
  // A quota entry with key 18 and 2^64-1 reads (key 19 is corrupt, see the table).
  auto b = hex("01 01 05 73 61 6C 65 73 05 00 00 00 00 00 00 00 00 00 00 00 01 12 FF FF FF FF FF FF FF FF FF 01 "
               "00 00 00 00 00");
  auto big = pickle::decode_object(ObjectType(0), b);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->get<Account>()->group.quotas[0].second, UINT64_MAX);
}

}  // namespace
}  // namespace v016::registry
