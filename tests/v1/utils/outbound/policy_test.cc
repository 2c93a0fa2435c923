#include "v1/utils/outbound/policy.h"

#include <gtest/gtest.h>

namespace v1::utils::outbound {
namespace {

using E = OutboundError;
using P = OutboundPolicy;

std::optional<E> url_check(P policy, std::string_view text) {
  auto url = platform::http::Url::parse(text);
  EXPECT_TRUE(url) << text;
  auto r = check_url(policy, *url);
  if (r) return std::nullopt;
  return r.error();
}

TEST(OutboundPolicy, CheckUrl) {
  struct Case {
    P policy;
    const char* url;
    std::optional<E> result;
  };
  const Case cases[] = {
      {P::PublicHttps, "https://example.com/x", std::nullopt},
      {P::PublicHttps, "http://example.com/", E::InsecureScheme},
      {P::PublicHttpOrHttps, "http://example.com/", std::nullopt},
      {P::PublicHttpOrHttps, "ftp://example.com/", E::InsecureScheme},
      {P::Unrestricted, "ftp://user:pw@127.0.0.1/", std::nullopt},
      {P::PublicHttps, "https://user@example.com/", E::Credentials},
      {P::PublicHttps, "https://:secret@example.com/", E::Credentials},
      {P::PublicHttps, "https://127.0.0.1/", E::NonPublicAddress},
      {P::PublicHttps, "https://[::ffff:10.0.0.1]/", E::NonPublicAddress},
      {P::PublicHttps, "https://8.8.8.8:8443/", std::nullopt},
      {P::PublicHttps, "https://[2a00::1]/", std::nullopt},
      {P::PublicHttps, "https://localhost/", E::NonPublicHost},
      {P::PublicHttps, "https://intranet.corp/", E::NonPublicHost},
      {P::PublicHttps, "https://co.uk/", E::NonPublicHost},
      {P::PublicHttps, "https://www.example.co.uk./", std::nullopt},
      {P::PublicHttps, "https://abc.onion/", E::NonPublicHost},
      {P::PublicHttps, "https://1.0.0.127.in-addr.arpa/", E::NonPublicHost},
      {P::PublicHttps, "https://WWW.Example.COM/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(url_check(c.policy, c.url), c.result) << c.url;
}

TEST(OutboundPolicy, MissingHost) {
  platform::http::Url url;
  url.scheme = "https";
  EXPECT_EQ(check_url(P::PublicHttps, url).error(), E::MissingHost);
}

TEST(OutboundPolicy, PublicAddresses) {
  struct Case {
    const char* address;
    bool is_public;
  };
  const Case cases[] = {
      {"8.8.8.8", true},           {"0.0.0.0", false},          {"10.1.2.3", false},
      {"172.16.0.1", false},       {"172.31.255.255", false},   {"172.32.0.1", true},
      {"192.168.1.1", false},      {"100.63.255.255", true},    {"100.64.0.0", false},
      {"127.0.0.1", false},        {"169.254.1.1", false},      {"192.0.0.9", false},
      {"192.0.2.1", false},        {"198.51.100.1", false},     {"203.0.113.1", false},
      {"192.88.99.1", false},      {"198.18.0.1", false},       {"198.20.0.1", true},
      {"224.0.0.1", false},        {"255.255.255.255", false},  {"::", false},
      {"::1", false},              {"ff02::1", false},          {"::ffff:10.0.0.1", false},
      {"::ffff:8.8.8.8", true},    {"::8.8.8.8", true},         {"2002:c0a8:101::1", false},
      {"2002:808:808::1", true},   {"64:ff9b::8.8.8.8", true},  {"64:ff9b::10.0.0.1", false},
      {"64:ff9b:1::1", false},     {"::ffff:0:10.0.0.1", false}, {"::ffff:0:8.8.8.8", true},
      {"2001:db8::1", false},      {"2001::1", false},          {"2001:2::1", false},
      {"2001:20::1", false},       {"2001:2f::1", false},       {"2001:30::1", true},
      {"3fff::1", false},          {"100::1", false},           {"fc00::1", false},
      {"fd12::1", false},          {"fe80::1", false},          {"fec0::1", false},
      {"5f00::1", false},          {"2a00::1", true},           {"2606:4700::1111", true},
  };
  for (const Case& c : cases) {
    auto ip = parse_ip_address(c.address);
    ASSERT_TRUE(ip) << c.address;
    EXPECT_EQ(is_public_address(*ip), c.is_public) << c.address;
  }
  EXPECT_FALSE(parse_ip_address("example.com"));
}

TEST(OutboundPolicy, Redirects) {
  EXPECT_TRUE(check_redirect(P::PublicHttps, 3, "https://example.com/"));
  EXPECT_EQ(check_redirect(P::PublicHttps, 4, "https://example.com/").error(), E::TooManyRedirects);
  EXPECT_EQ(check_redirect(P::PublicHttps, 1, "https://127.0.0.1/").error(), E::NonPublicAddress);
  EXPECT_EQ(check_redirect(P::PublicHttps, 1, "http://example.com/").error(), E::InsecureScheme);
}

TEST(OutboundError, Texts) {
  EXPECT_EQ(message(E::InvalidUrl), "Invalid URL");
  EXPECT_EQ(message(E::NonPublicAddress), "Destination is a local or reserved IP address");
  EXPECT_EQ(message(E::Unavailable), "HTTP client unavailable");
  EXPECT_EQ(debug_name(E::TooManyRedirects), "TooManyRedirects");
  EXPECT_EQ(fmt::format("{}", E::Credentials), "URL must not contain credentials");
}

}  // namespace
}  // namespace v1::utils::outbound
