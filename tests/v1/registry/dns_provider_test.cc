// DNS provider settings beyond their case tables
// (tests/fixtures/registry/v1/types/dns_*.toml): the provider names, an
// enumeration; the order and numbering of Hurricane credentials, which the
// stored form does not keep; a body too long to spell out in a table.
#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "support/hex.h"
#include "v1/registry/schema/dns_hurricane.h"
#include "v1/registry/schema/dns_token.h"

namespace v1::registry {
namespace {

using platform::json::Json;
namespace s = schema;

const desc::TypeDesc& type_dns_provider(std::string_view name) { return *desc::find_type(name); }

std::expected<std::uint16_t, std::string> read_provider_name(const Json& json) {
  std::uint16_t value = 0;
  if (auto e = engine::read_json(type_dns_provider("DnsServerType"), json, &value, engine::ReadContext{0}))
    return std::unexpected(e->text());
  return value;
}

// The provider names in the order of their numbers.
const std::vector<std::string> kProviderNames = {
    "Tsig",       "Cloudflare",  "DigitalOcean", "DeSEC",        "Ovh",        "Bunny",        "Porkbun",
    "Dnsimple",   "Spaceship",   "Route53",      "GoogleCloudDns", "Alidns",   "ArvanCloud",   "Autodns",
    "AzureDns",   "BaiduCloud",  "BluecatV2",    "ClouDns",      "Constellix", "Cpanel",       "Ddnss",
    "DnsMadeEasy", "Domeneshop", "Dreamhost",    "DuckDns",      "Dynu",       "EasyDns",      "EdgeDns",
    "Exoscale",   "FreeMyIp",    "GandiV5",      "Gcore",        "Glesys",     "Godaddy",      "Hetzner",
    "HostingDe",  "Hostinger",   "HuaweiCloud",  "Hurricane",    "IbmCloud",   "Infoblox",     "Infomaniak",
    "Inwx",       "Ionos",       "Ipv64",        "Joker",        "Lightsail",  "Linode",       "LuaDns",
    "MythicBeasts", "Namecheap", "NameDotCom",   "NameSilo",     "Netcup",     "Netlify",      "Nifcloud",
    "Ns1",        "OracleCloud", "Plesk",        "Safedns",      "Scaleway",   "TencentCloud", "Transip",
    "UltraDns",   "Vercel",      "Volcengine",   "Vultr",        "WebSupport", "YandexCloud",  "PowerDns",
};

TEST(DnsProviderTest, ProviderNamesReadAsTheirNumbersAndWriteBack) {
  ASSERT_EQ(kProviderNames.size(), 70u);
  for (std::uint16_t i = 0; i < kProviderNames.size(); ++i) {
    EXPECT_EQ(read_provider_name(Json(kProviderNames[i])), i) << kProviderNames[i];
    EXPECT_EQ(engine::write_json(type_dns_provider("DnsServerType"), &i), Json(kProviderNames[i]));
  }
}

TEST(DnsProviderTest, AnUnknownProviderNameListsEveryName) {
  std::string all;
  for (const auto& name : kProviderNames) all += (all.empty() ? "`" : ", `") + name + "`";
  for (const char* name : {"tsig", "TSIG", "Route 53", "Tsig ", "Manual"})
    EXPECT_EQ(read_provider_name(Json(name)).error(), "unknown variant `" + std::string(name) + "`, expected one of " + all);
}

TEST(DnsProviderTest, HurricaneCredentialsAreHeldByNumberAndStoredWithoutIt) {
  s::DnsServerHurricane read{};
  const auto json = Json::parse(R"({"credentials": {"10": {"zone": "b"}, "2": {"zone": "a"}, "9": {"zone": "c"}}})");
  ASSERT_FALSE(engine::read_json(type_dns_provider("DnsServerHurricane"), json, &read, engine::ReadContext{0}));
  // Ascending numbers, not the text order of the keys ("10" < "2" < "9").
  ASSERT_EQ(read.credentials.size(), 3u);
  EXPECT_EQ(read.credentials[0].number, 2u);
  EXPECT_EQ(read.credentials[0].value.zone, "a");
  EXPECT_EQ(read.credentials[1].number, 9u);
  EXPECT_EQ(read.credentials[1].value.zone, "c");
  EXPECT_EQ(read.credentials[2].number, 10u);
  EXPECT_EQ(read.credentials[2].value.zone, "b");

  pickle::Writer w;
  engine::encode(type_dns_provider("DnsServerHurricane"), &read, w);
  const auto bytes = w.take();
  pickle::Reader r(bytes, 0);
  s::DnsServerHurricane back{};
  ASSERT_TRUE(engine::decode(type_dns_provider("DnsServerHurricane"), &back, r, engine::DecodeContext{0}));
  ASSERT_EQ(back.credentials.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.credentials[i].number, i);
    EXPECT_EQ(back.credentials[i].value, read.credentials[i].value);
  }
  const auto written = engine::write_json(type_dns_provider("DnsServerHurricane"), &back);
  EXPECT_EQ(written["credentials"]["1"]["zone"], "c");
  EXPECT_EQ(written["credentials"].size(), 3u);
}

TEST(DnsProviderTest, ABodyOfMoreThan16383BytesTakesALongerLength) {
  s::DnsServerCloud cloud{};
  cloud.secret.variant = s::SecretKey::kEnvironmentVariable;
  cloud.secret.environmentVariable.variableName = "abc";
  cloud.description.assign(20000, 'x');
  pickle::Writer w;
  engine::encode(type_dns_provider("DnsServerCloud"), &cloud, w);
  const auto bytes = w.take();
  // 20026 bytes after the length, which takes three bytes; the description's
  // own length too.
  const auto head = support::hex("D4 71 02 11 05 00 03 1A 00 03 01 07 61 62 63 04 71 02");
  const auto tail = support::hex("84 A9 03 04 9F 24 62 EA 04 53 07");
  ASSERT_EQ(bytes.size(), 20029u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));
  pickle::Reader r(bytes, 0);
  s::DnsServerCloud back{};
  ASSERT_TRUE(engine::decode(type_dns_provider("DnsServerCloud"), &back, r, engine::DecodeContext{0}));
  EXPECT_EQ(back, cloud);
}

}  // namespace
}  // namespace v1::registry
