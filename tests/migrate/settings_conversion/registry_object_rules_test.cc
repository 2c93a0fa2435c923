#include "migrate/settings_conversion/registry_object_rules.h"

#include <gtest/gtest.h>

namespace {

using platform::json::Json;

// 2024-01-01T00:00:00Z.
constexpr int64_t kNow = 1704067200;

TEST(RegistryObjectRules, ExpiryByKindAndProperty) {
  const Json file = {{"@type", "File"}, {"path", "/etc/cert.pem"}};
  struct Case {
    const char* kind;
    Json value;
    std::optional<std::string> expired;
  };
  const std::vector<Case> cases = {
      {"AllowedIp", {{"expiresAt", "2023-12-31T23:59:59Z"}}, "2023-12-31T23:59:59Z"},
      {"x:BlockedIp", {{"expiresAt", "2024-01-01T00:00:00Z"}}, "2024-01-01T00:00:00Z"},  // at now counts
      {"BlockedIp", {{"expiresAt", "2024-01-01T00:00:01Z"}}, std::nullopt},
      {"Certificate", {{"notValidAfter", "2020-05-01T10:00:00Z"}}, "2020-05-01T10:00:00Z"},
      // Read from a file: never expired.
      {"Certificate", {{"notValidAfter", "2020-05-01T10:00:00Z"}, {"certificate", file}}, std::nullopt},
      {"Certificate", {{"notValidAfter", "2020-05-01T10:00:00Z"}, {"privateKey", file}}, std::nullopt},
      // The other kind's property, a text that is no date, no text, other kinds and names.
      {"Certificate", {{"expiresAt", "2020-05-01T10:00:00Z"}}, std::nullopt},
      {"AllowedIp", {{"expiresAt", "yesterday"}}, std::nullopt},
      {"AllowedIp", {{"expiresAt", 5}}, std::nullopt},
      {"Domain", {{"expiresAt", "2020-05-01T10:00:00Z"}}, std::nullopt},
      {"allowedIp", {{"expiresAt", "2020-05-01T10:00:00Z"}}, std::nullopt},
      {"AllowedIp", Json::array(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.value.dump());
    EXPECT_EQ(migrate::settings_conversion::expired_at(c.kind, c.value, kNow), c.expired);
  }
}

TEST(RegistryObjectRules, KindsThatCanExpireAndCertificatesReadFromFiles) {
  for (const char* kind : {"AllowedIp", "x:BlockedIp", "Certificate"}) EXPECT_TRUE(migrate::settings_conversion::kind_can_expire(kind)) << kind;
  for (const char* kind : {"Domain", "x:", "", "certificate"}) EXPECT_FALSE(migrate::settings_conversion::kind_can_expire(kind)) << kind;
  const Json file = {{"@type", "File"}};
  EXPECT_TRUE(migrate::settings_conversion::certificate_reads_file("x:Certificate", {{"certificate", file}}));
  EXPECT_FALSE(migrate::settings_conversion::certificate_reads_file("Certificate", {{"certificate", {{"@type", "Value"}}}}));
  EXPECT_FALSE(migrate::settings_conversion::certificate_reads_file("Domain", {{"certificate", file}}));
}

}  // namespace
