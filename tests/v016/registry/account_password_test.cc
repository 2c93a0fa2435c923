#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::AccountPassword;

TEST(AccountPasswordTest, EmptyObjectIsAllAbsent) {
  auto o = read("AccountPassword", "{}");
  EXPECT_EQ(*o.get<AccountPassword>(), AccountPassword{});
  EXPECT_EQ(o.encode(), hex("00 00 00 00 00"));
  EXPECT_TRUE(findings(o).empty());
}

TEST(AccountPasswordTest, EmptySecretIsStoredAndReported) {
  auto o = read("AccountPassword", R"({"secret": ""})");
  EXPECT_EQ(o.encode(), hex("00 01 00 00 00 00"));
  EXPECT_EQ(findings(o), std::vector<std::string>{"Property 'secret' is required"});
}

TEST(AccountPasswordTest, ReadCases) {
  EXPECT_EQ(read_error("AccountPassword", R"({"otpAuth": null})"),
            "invalid type: null, expected struct OtpAuth");
  EXPECT_EQ(*read("AccountPassword", R"({"otpAuth": {}})").get<AccountPassword>(), AccountPassword{});
  auto arr = read("AccountPassword", R"(["abc", null])");
  EXPECT_EQ(arr.get<AccountPassword>()->secret, "abc");
  EXPECT_FALSE(arr.get<AccountPassword>()->currentSecret);
  EXPECT_EQ(read_error("AccountPassword", R"(["a", null, {}, 1])"),
            "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(read("AccountPassword", R"({"secert": 5, "currentSecret": "c"})"),
            read("AccountPassword", R"({"currentSecret": "c"})"));
  EXPECT_EQ(read_error("AccountPassword", "5"), "invalid type: integer `5`, expected struct AccountPassword");
  EXPECT_EQ(read_error("AccountPassword", R"({"secret": 1})"), "invalid type: integer `1`, expected a string");
}

TEST(AccountPasswordTest, StoredForm) {
  auto o = read("AccountPassword", R"({"secret": "s", "otpAuth": {"otpUrl": "u"}})");
  const auto bytes = hex("00 01 01 73 00 00 01 01 75");
  EXPECT_EQ(o.encode(), bytes);
  EXPECT_EQ(decode("AccountPassword", "00 01 01 73 00 00 01 01 75"), o);
  EXPECT_FALSE(decodes("AccountPassword", "00 00 02 00 00"));
  EXPECT_FALSE(decodes("AccountPassword", "00 00 00 00"));
  EXPECT_TRUE(decodes("AccountPassword", "00 00 00 00 00 FF FF"));
}

TEST(AccountPasswordTest, GenericValueLeavesOutAbsentSecrets) {
  auto o = read("AccountPassword", R"({"otpAuth": {"otpUrl": "u"}})");
  EXPECT_EQ(value_json(o), parse(R"({"otpAuth": {"otpUrl": "u"}})"));
  EXPECT_EQ(value_json(read("AccountPassword", "{}")), parse(R"({"otpAuth": {}})"));
  if (!include_secrets()) {
    EXPECT_EQ(masked_value_json(o), parse(R"({"otpAuth": {"otpUrl": "****"}})"));
  }
}

}  // namespace
}  // namespace v016::registry
