// The AccountSettings kind beyond its case table
// (tests/fixtures/registry/v016/account_settings.toml): what a decoded
// unassigned locale number becomes, and the hole in the locale list.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::AccountSettings;

const char* kSettings = "AccountSettings";

TEST(AccountSettingsTest, UnassignedLocaleNumberIsStoredAsTheDefault) {
  auto unassigned = decode(kSettings, "00 00 46 00 00");
  EXPECT_EQ(unassigned.get<AccountSettings>()->locale, schema::Locale::en_US);
  EXPECT_EQ(unassigned.encode(), hex("00 00 00 00 00"));
  EXPECT_EQ(desc::find_type("Locale")->enumeration->values[75], "");
}

}  // namespace
}  // namespace v016::registry
