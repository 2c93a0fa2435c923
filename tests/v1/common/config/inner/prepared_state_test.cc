// What the server stage prepares beside the settings core: web application
// records and the blocked addresses (with expired blocks removed).
#include <gtest/gtest.h>

#include <filesystem>

#include "generic/codec/base32_custom.h"
#include "platform/hash/blake3.h"
#include "v1/common/config/inner/blocked_ips.h"
#include "v1/common/config/inner/web_apps.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config::inner {
namespace {

using v1::store::test_support::SettingsRegistry;

constexpr uint16_t kApplication = 11, kBlockedIp = 17;

TEST(WebApplications, RecordsOfTheEnabledApplications) {
  SettingsRegistry reg;
  reg.put_json(kApplication, 33, R"({"description": "webmail", "resourceUrl": "https://example.org/app.zip",
      "urlPrefix": {"//admin/": true, "/": true}, "oauthClientId": "Tom & \"Jerry\"",
      "oauthScopes": {"mail": true, "with space": true, "with\"quote": true}})");
  reg.put_json(kApplication, 34, R"({"description": "off", "resourceUrl": "https://example.org/b.zip",
      "urlPrefix": {"b": true}, "enable": false, "unpackDirectory": "/srv/apps"})");
  auto context = reg.bootstrap();
  const auto apps = read_web_applications(context);
  EXPECT_TRUE(context.issues().empty());
  ASSERT_EQ(apps.size(), 1u);
  const WebApplication& a = apps[0];
  EXPECT_EQ(a.id, 33u);
  std::vector<std::string> prefixes = a.url_prefixes;
  std::sort(prefixes.begin(), prefixes.end());
  EXPECT_EQ(prefixes, (std::vector<std::string>{"", "admin"}));
  EXPECT_EQ(a.client_id_tag, "<meta name=\"oauth-client-id\" content=\"Tom &amp; &quot;Jerry&quot;\"");
  EXPECT_EQ(a.scopes_tag, "<meta name=\"oauth-scopes\" content=\"mail\"");
  std::array<char, 13> buffer;
  const std::string id_text(generic::codec::base32_custom::write_number(33, buffer));
  EXPECT_EQ(a.unpack_path, (std::filesystem::temp_directory_path() / id_text).string());
  const auto digest = platform::hash::blake3("TARNWICK_APP_" + id_text);
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), a.bundle_key.begin()));
  EXPECT_EQ(meta_tag("x", "<a>"), "<meta name=\"x\" content=\"&lt;a&gt;\"");
}

TEST(BlockedAddresses, MapNetworksAndExpiredRemoval) {
  SettingsRegistry reg;
  // 1970-01-01T00:01:40Z is 100 s, 00:03:20Z 200 s, 00:05:00Z 300 s.
  reg.put_json(kBlockedIp, 1, R"({"address": "192.0.2.1", "expiresAt": "1970-01-01T00:03:20Z"})");
  reg.put_json(kBlockedIp, 2, R"({"address": "192.0.2.1", "expiresAt": "1970-01-01T00:01:40Z"})");
  reg.put_json(kBlockedIp, 3, R"({"address": "198.51.100.0/24"})");
  reg.put_json(kBlockedIp, 4, R"({"address": "2001:db8::1"})");
  reg.put_json(kBlockedIp, 5, R"({"address": "203.0.113.9", "expiresAt": "1970-01-01T00:00:50Z"})");
  reg.put_json(kBlockedIp, 6, R"({"address": "203.0.113.10", "expiresAt": "1970-01-01T00:01:30Z"})");
  auto context = reg.bootstrap();
  const auto blocked = read_blocked_addresses(context, 90);  // id 6 expires exactly now
  EXPECT_TRUE(context.issues().empty());
  ASSERT_EQ(blocked.addresses.size(), 2u);
  v1::registry::types::IpAddr v4{false, {192, 0, 2, 1}};
  EXPECT_EQ(blocked.addresses.at(v4), 200u);
  v1::registry::types::IpAddr v6{true, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(blocked.addresses.at(v6), kNeverExpires);
  ASSERT_EQ(blocked.networks.size(), 1u);
  EXPECT_EQ(blocked.networks[0].network, (v1::registry::types::IpAddr{false, {198, 51, 100, 0}}));
  EXPECT_EQ(blocked.networks[0].mask[2], 0xFF);
  EXPECT_EQ(blocked.networks[0].mask[3], 0);

  for (uint64_t id : {5, 6}) EXPECT_FALSE(reg.registry.get(v1::registry::ObjectType(kBlockedIp), id).value()) << id;
  for (uint64_t id : {1, 2, 3, 4}) EXPECT_TRUE(reg.registry.get(v1::registry::ObjectType(kBlockedIp), id).value()) << id;
}

}  // namespace
}  // namespace v1::common::config::inner
