#include "v1/common/config/telemetry/otel_resource.h"

#include <gtest/gtest.h>

#include "v1/common/config/telemetry/prometheus_auth.h"
#include "v1/common/config/telemetry/settings_hash.h"

namespace v1::common::config::telemetry {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Reads one length-delimited field with the given tag; advances `pos`.
std::string read_field(const std::vector<std::uint8_t>& b, std::size_t& pos, std::uint8_t tag) {
  EXPECT_EQ(b.at(pos), tag);
  ++pos;
  std::uint64_t len = 0;
  for (int shift = 0;; shift += 7) {
    std::uint8_t c = b.at(pos++);
    len |= std::uint64_t(c & 0x7F) << shift;
    if (!(c & 0x80)) break;
  }
  std::string out(b.begin() + pos, b.begin() + pos + len);
  pos += len;
  return out;
}

// The resource field decoded back to its (key, value) attributes.
Attributes decode(const std::vector<std::uint8_t>& resource) {
  std::size_t pos = 0;
  std::string list = read_field(resource, pos, 0x0A);
  EXPECT_EQ(pos, resource.size());
  std::vector<std::uint8_t> l(list.begin(), list.end());
  Attributes out;
  for (std::size_t p = 0; p < l.size();) {
    std::string kv = read_field(l, p, 0x0A);
    std::vector<std::uint8_t> k(kv.begin(), kv.end());
    std::size_t q = 0;
    std::string key = read_field(k, q, 0x0A);
    std::string any = read_field(k, q, 0x12);
    std::vector<std::uint8_t> a(any.begin(), any.end());
    std::size_t r = 0;
    out.emplace_back(key, read_field(a, r, 0x0A));
  }
  return out;
}

const std::array<std::uint8_t, 16> kZero{};

TEST(OtelResource, AttributesInOrderWithoutBuiltinOrEmptyKeys) {
  OtelResource r = OtelResource::build(kZero, "mail", std::string("prod"),
                                       {{"region", "eu"}, {"service.name", "x"}, {"", "y"}, {"Service.Name", "z"}});
  EXPECT_EQ(decode(r.resource), (Attributes{{"service.name", "mail"},
                                            {"service.namespace", "prod"},
                                            {"service.version", "1.0.3"},
                                            {"service.instance.id", "00000000-0000-4000-8000-000000000000"},
                                            {"telemetry.sdk.name", "tarnwick"},
                                            {"telemetry.sdk.language", "cpp"},
                                            {"telemetry.sdk.version", "1.0.3"},
                                            {"region", "eu"},
                                            {"Service.Name", "z"}}));
  EXPECT_EQ(r.instance, 1u);
}

TEST(OtelResource, FixedBytes) {
  OtelResource r = OtelResource::build(kZero, "", std::string(""), {});
  const std::vector<std::uint8_t> scope = {0x0A, 0x11, 0x0A, 0x08, 't', 'a', 'r', 'n', 'w', 'i',
                                           'c',  'k',  0x12, 0x05, '1', '.', '0', '.', '3'};
  EXPECT_EQ(r.scope, scope);
  // The first attribute: service.name with an empty value.
  const std::vector<std::uint8_t> first = {0x0A, 0x12, 0x0A, 0x0C, 's', 'e', 'r', 'v', 'i', 'c', 'e',
                                           '.',  'n',  'a',  'm',  'e', 0x12, 0x02, 0x0A, 0x00};
  ASSERT_GT(r.resource.size(), 3 + first.size());
  // The list of seven attributes is longer than 127 bytes: a two-byte length.
  EXPECT_EQ(r.resource[0], 0x0A);
  EXPECT_EQ(r.resource[1] & 0x80, 0x80);
  EXPECT_EQ(r.resource[2] & 0x80, 0x00);
  EXPECT_EQ(std::vector<std::uint8_t>(r.resource.begin() + 3, r.resource.begin() + 3 + first.size()), first);
  EXPECT_EQ((r.resource[1] & 0x7F) | (r.resource[2] << 7), int(r.resource.size() - 3));
}

TEST(OtelResource, IdentityAndInstance) {
  std::array<std::uint8_t, 16> id{};
  for (int i = 0; i < 16; ++i) id[i] = std::uint8_t(0xF0 + i);
  EXPECT_EQ(identity_text(id), "f0f1f2f3-f4f5-46f7-b8f9-fafbfcfdfeff");
  EXPECT_EQ(OtelResource::build(id, "s", std::nullopt, {}).instance, 0xF7F6F5F4F3F2F1F0u);
}

TEST(OtelResource, FingerprintOfTheSettingsJson) {
  struct Case {
    std::optional<std::string> ns;
    Attributes attributes;
    const char* json;
  };
  const Case cases[] = {
      {std::nullopt, {}, R"(["mail",null,{}])"},
      {std::string(""), {}, R"(["mail","",{}])"},
      {std::string("p"), {{"service.name", "x"}, {"", "q\""}}, R"(["mail","p",{"service.name":"x","":"q\""}])"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OtelResource::build(kZero, "mail", c.ns, c.attributes).fingerprint, settings_hash(c.json)) << c.json;
  EXPECT_NE(OtelResource::build(kZero, "mail", std::nullopt, {{"a", "1"}, {"b", "2"}}).fingerprint,
            OtelResource::build(kZero, "mail", std::nullopt, {{"b", "2"}, {"a", "1"}}).fingerprint);
}

TEST(PrometheusAuth, Cases) {
  using R = std::expected<std::optional<std::string>, std::string>;
  struct Case {
    std::optional<std::string> user, secret;
    R result;
  };
  const Case cases[] = {
      {"admin", "pa:ss", std::optional<std::string>("YWRtaW46cGE6c3M=")},
      {std::nullopt, std::nullopt, std::optional<std::string>()},
      {"", "", std::optional<std::string>()},
      {"admin", "", std::unexpected(std::string("Prometheus authUsername is set but authSecret is not"))},
      {"", "s", std::unexpected(std::string("Prometheus authSecret is set but authUsername is not"))},
  };
  for (const Case& c : cases) EXPECT_EQ(prometheus_basic_auth(c.user, c.secret), c.result);
}

}  // namespace
}  // namespace v1::common::config::telemetry
