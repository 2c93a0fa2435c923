#include "generic/registry/types/socket_addr.h"

#include <gtest/gtest.h>

namespace generic::registry::types {
namespace {

// Each accepted text with the text it is written back as.
TEST(SocketAddrText, ParsesAndWritesBack) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"192.0.2.1:25", "192.0.2.1:25"},
      {"0.0.0.0:0", "0.0.0.0:0"},
      {"255.255.255.255:65535", "255.255.255.255:65535"},
      {"[2001:db8::1]:25", "[2001:db8::1]:25"},
      {"[2001:DB8:0:0:0:0:0:1]:587", "[2001:db8::1]:587"},
      {"[::]:25", "[::]:25"},
      {"[fe80::1%2]:25", "[fe80::1%2]:25"},
      {"[fe80::1%0]:25", "[fe80::1]:25"},
      {"[fe80::1%4294967295]:1", "[fe80::1%4294967295]:1"},
  };
  for (const auto& c : cases) {
    auto a = parse_socket_addr(c.text);
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(format_socket_addr(*a), c.written) << c.text;
  }
}

TEST(SocketAddrText, Fields) {
  auto v4 = parse_socket_addr("192.0.2.1:25");
  ASSERT_TRUE(v4);
  EXPECT_FALSE(v4->addr.v6);
  EXPECT_EQ(v4->addr.bytes[0], 192);
  EXPECT_EQ(v4->addr.bytes[3], 1);
  EXPECT_EQ(v4->port, 25);
  EXPECT_EQ(v4->scope_id, 0u);
  auto v6 = parse_socket_addr("[fe80::1%7]:65535");
  ASSERT_TRUE(v6);
  EXPECT_TRUE(v6->addr.v6);
  EXPECT_EQ(v6->addr.bytes[0], 0xFE);
  EXPECT_EQ(v6->addr.bytes[15], 1);
  EXPECT_EQ(v6->port, 65535);
  EXPECT_EQ(v6->scope_id, 7u);
}

TEST(SocketAddrText, Refuses) {
  for (const char* text : {"", "abc:25", "192.0.2.1", "192.0.2.1:", "192.0.2.1:65536", "192.0.2.1:-1",
                           "192.0.2.1:+25", " 192.0.2.1:25", "192.0.2.1:25 ", "192.0.2.1: 25", "[192.0.2.1]:25",
                           "::1:25", "[::1]", "[::1]:", "[::1:25", "::1]:25", "[fe80::1%]:25", "[fe80::1%x]:25",
                           "[fe80::1%4294967296]:25", "192.0.2.1%2:25", "01.0.0.0:25", "[::1]:123456"}) {
    EXPECT_FALSE(parse_socket_addr(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace generic::registry::types
