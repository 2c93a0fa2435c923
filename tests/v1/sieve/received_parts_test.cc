#include "v1/sieve/received_parts.h"

#include <gtest/gtest.h>

namespace v1::sieve {
namespace {

using V4 = std::array<std::uint8_t, 4>;
using V6 = std::array<std::uint8_t, 16>;

V6 v6_of(std::array<std::uint16_t, 8> groups) {
  V6 out{};
  for (std::size_t i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    out[2 * i + 1] = static_cast<std::uint8_t>(groups[i]);
  }
  return out;
}

std::string received_text_of(const std::optional<ScriptValue>& v) {
  EXPECT_TRUE(v);
  return v ? std::string(v->text_value()) : std::string();
}

TEST(ReceivedParts, DatesAsTimestampAndText) {
  ReceivedDate summer{2003, 7, 1, 10, 52, 37, 2, 0, false};
  EXPECT_EQ(received_timestamp(summer), 1057049557);  // 2003-07-01T08:52:37Z
  EXPECT_EQ(received_date_text(summer), "Tue, 1 Jul 2003 10:52:37 +0200");

  ReceivedDate eve{1969, 12, 31, 23, 0, 0, 5, 30, true};
  EXPECT_EQ(received_timestamp(eve), 16200);  // 1970-01-01T04:30:00Z
  EXPECT_EQ(received_date_text(eve), "Wed, 31 Dec 1969 23:00:00 -0530");

  ReceivedDate odd{999, 3, 5, 100, 7, 8, 0, 0, true};
  std::string text = received_date_text(odd);
  EXPECT_EQ(text.substr(3), ", 5 Mar 0999 100:07:08 +0000");

  EXPECT_EQ(received_date_text({2020, 0, 1, 0, 0, 0, 0, 0, false}).substr(5, 6), "1 Jan ");
  EXPECT_EQ(received_date_text({2020, 13, 1, 0, 0, 0, 0, 0, false}).substr(5, 8), "1  2020 ");
}

TEST(ReceivedParts, AddressTexts) {
  struct Case {
    ReceivedIp ip;
    std::string text;
  };
  const Case cases[] = {
      {V4{192, 0, 2, 1}, "192.0.2.1"},
      {v6_of({0, 0, 0, 0, 0, 0xFFFF, 0x0102, 0x0304}), "::ffff:1.2.3.4"},
      {v6_of({0x2001, 0xDB8, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
      {v6_of({0x2001, 0xDB8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},
      {v6_of({1, 0, 0, 2, 0, 0, 0, 3}), "1:0:0:2::3"},
      {v6_of({1, 0, 0, 2, 0, 0, 3, 4}), "1::2:0:0:3:4"},
      {v6_of({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
      {v6_of({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
      {v6_of({0xFE80, 0, 0, 0, 0, 0, 0, 0}), "fe80::"},
  };
  for (const Case& c : cases) EXPECT_EQ(received_ip_text(c.ip), c.text) << c.text;
}

TEST(ReceivedParts, PartsOfOneHeader) {
  ScriptContext context;
  context.raw_message = "mx.example.org helo.example h\xC3\xA9 id-1";
  context.header_text = "user@example.com";
  ReceivedHeader header;
  header.helo = ReceivedHost{ReceivedText{15, 12, true}};
  header.by = ReceivedHost{ReceivedText{0, 14, true}};
  header.from_ip = ReceivedIp{V4{10, 0, 0, 1}};
  header.for_text = ReceivedText{0, 16, false};
  header.id = ReceivedText{32, 4, true};
  header.ident = ReceivedText{30, 1, true};       // cuts through a character
  header.tls_cipher = ReceivedText{30, 99, true};  // runs past the end
  header.with = ReceivedProtocol::Esmtpsa;
  header.tls_version = ReceivedTlsVersion::Tls13;
  header.date = ReceivedDate{2003, 7, 1, 10, 52, 37, 2, 0, false};

  auto part = [&](std::string_view name) {
    std::optional<ReceivedPart> p = received_part_from_name(name);
    EXPECT_TRUE(p) << name;
    return received_part_value(context, p->kind, p->selector, header);
  };
  EXPECT_EQ(received_text_of(part("from")), "helo.example");  // helo when from is absent
  EXPECT_EQ(received_text_of(part("from.name")), "helo.example");
  EXPECT_FALSE(part("from.ip"));
  EXPECT_EQ(received_text_of(part("by.name")), "mx.example.org");
  EXPECT_EQ(received_text_of(part("ip")), "10.0.0.1");
  EXPECT_FALSE(part("iprev"));
  EXPECT_EQ(received_text_of(part("for")), "user@example.com");
  EXPECT_EQ(received_text_of(part("id")), "id-1");
  EXPECT_EQ(received_text_of(part("ident")), "");
  EXPECT_EQ(received_text_of(part("cipher")), "");
  EXPECT_EQ(received_text_of(part("with")), "ESMTPSA");
  EXPECT_EQ(received_text_of(part("tls")), "TLSv1.3");
  EXPECT_EQ(part("date")->integer_value(), 1057049557);
  EXPECT_EQ(received_text_of(part("date.raw")), "Tue, 1 Jul 2003 10:52:37 +0200");
  EXPECT_FALSE(received_part_from_name("FROM"));
  EXPECT_FALSE(context.allocation_failed);

  // A from host given as a name hides the from address from "from.ip".
  header.from = ReceivedHost{ReceivedText{0, 2, true}};
  EXPECT_FALSE(part("from.ip"));
  header.from = ReceivedHost{ReceivedIp{V4{10, 0, 0, 2}}};
  EXPECT_EQ(received_text_of(part("from.ip")), "10.0.0.2");
  EXPECT_FALSE(part("from.name"));
  header.by.reset();
  EXPECT_FALSE(part("by.name"));  // no helo fallback for by

  // A full arena: the part is present, empty, and the failure flagged.
  context.arena_capacity = context.arena_used;
  EXPECT_EQ(received_text_of(part("date.raw")), "");
  EXPECT_TRUE(context.allocation_failed);
}

}  // namespace
}  // namespace v1::sieve
