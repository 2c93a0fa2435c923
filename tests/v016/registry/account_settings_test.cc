#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::AccountSettings;

const char* kSettings = "AccountSettings";

TEST(AccountSettingsTest, EmptyObject) {
  auto o = read(kSettings, "{}");
  EXPECT_EQ(*o.get<AccountSettings>(), AccountSettings{});
  EXPECT_EQ(o.encode(), hex("00 00 00 00 00"));
  EXPECT_TRUE(findings(o).empty());
  EXPECT_EQ(value_json(o), parse(R"({"description": null, "locale": "en-US", "timeZone": null,
                                     "encryptionAtRest": {"@type": "Disabled"}})"));
}

TEST(AccountSettingsTest, LocalesAndZones) {
  const std::pair<const char*, const char*> errors[] = {
      {R"({"locale": null})", "invalid type: null, expected variant identifier"},
      {R"({"locale": ""})", "unknown variant ``, there are no variants"},
      {R"({"locale": "EN-US"})", "unknown variant `EN-US`, there are no variants"},
      {R"({"timeZone": "America/Argentina/ComodRivadaviaX"})",
       "unknown variant `America/Argentina/ComodRivadaviaX`, there are no variants"},
      {R"({"timeZone": "europe/paris"})", "unknown variant `europe/paris`, there are no variants"},
      {R"({"encryptionAtRest": null})", "invalid type: null, expected internally tagged enum EncryptionAtRest"},
      {R"([null, "en-US", null, {"@type": "Disabled"}, 5])", "invalid length 5, expected fewer elements in array"},
  };
  for (auto [json, error] : errors) EXPECT_EQ(read_error(kSettings, json), error) << json;
  auto zone = read(kSettings, R"({"timeZone": "America/Argentina/ComodRivadavia", "locale": "zu-ZA"})");
  EXPECT_EQ(zone.encode(), hex("00 00 CF 02 01 3D 00"));
  EXPECT_EQ(decode(kSettings, "00 00 CF 02 01 3D 00"), zone);
  EXPECT_FALSE(read(kSettings, R"({"timeZone": null})").get<AccountSettings>()->timeZone);
  EXPECT_EQ(read(kSettings, R"(["d"])").get<AccountSettings>()->description, "d");
}

TEST(AccountSettingsTest, StoredNumbers) {
  auto unassigned = decode(kSettings, "00 00 46 00 00");
  EXPECT_EQ(unassigned.get<AccountSettings>()->locale, schema::Locale::en_US);
  EXPECT_EQ(unassigned.encode(), hex("00 00 00 00 00"));
  EXPECT_FALSE(decodes(kSettings, "00 00 D0 02 00 00"));
  EXPECT_FALSE(decodes(kSettings, "00 00 00 01 D6 04 00"));
  EXPECT_TRUE(decodes(kSettings, "00 00 00 01 D5 04 00"));
  EXPECT_FALSE(decodes(kSettings, "00 00 00 02 00 00"));
  EXPECT_EQ(read(kSettings, R"({"locale": "es-UY"})").encode(), hex("00 00 80 01 00 00"));
  EXPECT_EQ(value_json(decode(kSettings, "00 00 00 01 D5 04 00"))["timeZone"], "Zulu");
  EXPECT_EQ(value_json(decode(kSettings, "00 00 00 01 00 00"))["timeZone"], "Africa/Abidjan");
  EXPECT_EQ(desc::find_type("Locale")->enumeration->values[75], "");
  EXPECT_FALSE(decodes(kSettings, "00 00 00 00 05"));
  EXPECT_FALSE(decodes(kSettings, "00 00 00 00 01 07 02 00"));
}

TEST(AccountSettingsTest, CipherNeedsPublicKey) {
  auto o = read(kSettings, R"({"encryptionAtRest": {"@type": "ChaCha20Poly1305"}})");
  EXPECT_EQ(findings(o), std::vector<std::string>{"Property 'publicKey' is required"});
  auto keyed = read(kSettings, R"({"encryptionAtRest": {"@type": "Aes256", "publicKey": "b", "encryptOnAppend": true}})");
  EXPECT_TRUE(findings(keyed).empty());
  EXPECT_EQ(keyed.encode(), hex("00 00 00 00 02 01 01 00"));
  EXPECT_EQ(value_json(keyed)["encryptionAtRest"],
            parse(R"({"publicKey": "b", "encryptOnAppend": true, "allowSpamTraining": false, "@type": "Aes256"})"));
}

}  // namespace
}  // namespace v016::registry
