#include "generic/registry/types/ip.h"

#include <gtest/gtest.h>

#include "generic/registry/types/white_space.h"

namespace generic::registry::types {
namespace {

TEST(IpMaskTest, ParsesAndDisplays) {
  const std::pair<const char*, const char*> cases[] = {
      {"192.168.0.1", "192.168.0.1"},
      {" 10.0.0.0 / 8 ", "10.0.0.0/8"},
      {"10.0.0.0/+8", "10.0.0.0/8"},
      {"10.0.0.1/32", "10.0.0.1"},
      {"2001:db8::/32", "2001:db8::/32"},
      {"::1", "::1"},
      {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
      {"fe80::/64", "fe80::/64"},
      {"10.1.2.3/8", "10.1.2.3/8"},
  };
  for (auto [text, shown] : cases) {
    auto net = parse_ip_mask(text);
    ASSERT_TRUE(net) << text;
    EXPECT_EQ(format_ip_mask(*net), shown) << text;
  }
  auto v4 = parse_ip_mask("10.0.0.0/24");
  EXPECT_EQ(v4->mask[2], 0xFF);
  EXPECT_EQ(v4->mask[3], 0x00);
  EXPECT_TRUE(parse_ip_mask("::ffff:1.2.3.4")->addr.v6);
}

TEST(IpMaskTest, Refuses) {
  for (const char* text : {"10.0.0.0/7", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/-8", "10.0.0.0/8/9",
                           "010.0.0.1", "fe80::1%eth0", "", "1.2.3"}) {
    auto net = parse_ip_mask(text);
    ASSERT_FALSE(net) << text;
    EXPECT_EQ(net.error(), std::string("Invalid IP address ") + text);
  }
}

TEST(IpMaskTest, OddStoredMaskCountsBits) {
  IpAddrOrMask net;
  net.addr.bytes = {10, 0, 0, 0};
  net.mask = {0xFF, 0x00, 0xFF, 0x00};
  EXPECT_EQ(format_ip_mask(net), "10.0.0.0/16");
  EXPECT_EQ(ip_mask_index_bytes(*parse_ip_mask("192.168.0.0/16")),
            std::string("\xC0\xA8\x00\x00\xFF\xFF\x00\x00", 8));
}

TEST(WhiteSpaceTest, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space(" \t x y \n"), "x y");
  EXPECT_EQ(trim_white_space("\xE3\x80\x80x\xC2\xA0"), "x");  // U+3000, U+00A0
  EXPECT_EQ(trim_white_space("  "), "");
  EXPECT_EQ(trim_white_space("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
}  // namespace generic::registry::types
