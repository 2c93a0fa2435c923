// The contents the metadata keeps of a parsed message: the order of nested
// messages, part records and the converted headers.
#include "v016/email/message/metadata/build_contents.h"

#include <gtest/gtest.h>

#include <string>

#include "generic/email/mime/parser.h"

namespace v016::email::message::metadata {
namespace {

namespace mime = generic::email::mime;

std::vector<MessageMetadataContents> contents_of(std::string raw) {
  return build_contents(mime::parse_message(std::move(raw)));
}

// A message/rfc822 part holding `inner`.
std::string nested_part(const std::string& inner) {
  return "--b\r\nContent-Type: message/rfc822\r\n\r\n" + inner + "\r\n";
}

TEST(BuildContents, NestedMessagesFollowBreadthFirst) {
  const std::string innermost = "Subject: c\r\n\r\nthree\r\n";
  const std::string first = "Subject: a\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n"
                            "--i\r\nContent-Type: message/rfc822\r\n\r\n" + innermost + "\r\n--i--\r\n";
  const std::string second = "Subject: b\r\n\r\ntwo\r\n";
  const auto contents = contents_of("Subject: outer\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n" +
                                    nested_part(first) + nested_part(second) + "--b--\r\n");
  ASSERT_EQ(contents.size(), 4u);
  // Outer: the multipart and its two message parts, numbered 1 and 2.
  ASSERT_EQ(contents[0].parts.size(), 3u);
  EXPECT_EQ(contents[0].parts[0].kind, MetadataPartKind::Multipart);
  EXPECT_EQ(contents[0].parts[0].children, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(contents[0].parts[0].size_word & 0x1FFFFFFF, 0u);
  EXPECT_EQ(contents[0].parts[1].kind, MetadataPartKind::Message);
  EXPECT_EQ(contents[0].parts[1].message_index, 1u);
  EXPECT_EQ(contents[0].parts[2].message_index, 2u);
  // The first nested message holds the third one; the second is a text.
  ASSERT_EQ(contents[1].parts.size(), 2u);
  EXPECT_EQ(contents[1].parts[1].message_index, 3u);
  ASSERT_EQ(contents[2].parts.size(), 1u);
  EXPECT_EQ(contents[2].parts[0].kind, MetadataPartKind::Text);
  EXPECT_EQ(contents[2].parts[0].size_word, 5u);  // "two\r\n"
  // A nested message's size runs from its header to its end.
  const auto& holder = contents[0].parts[2];
  EXPECT_EQ(holder.size_word, static_cast<uint32_t>(second.size() + 2) - 2);
}

TEST(BuildContents, HeaderNamesAndValues) {
  const std::string raw =
      "Subject: Hi there\r\n"
      "x-spam-status: No\r\n"
      "X-Custom: kept\r\n"
      "Received: from a by b; Mon, 1 Jan 2024 10:00:00 +0000\r\n"
      "Date: Mon, 1 Jan 2024 10:00:00 -0500\r\n"
      "List-ID: <list.example.com>\r\n"
      "From: Ann <ann@example.com>, Team: bob@example.com;\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n"
      "\r\nbody\r\n";
  const auto contents = contents_of(raw);
  ASSERT_EQ(contents.size(), 1u);
  const auto& headers = contents[0].parts[0].headers;
  ASSERT_EQ(headers.size(), 8u);
  EXPECT_EQ(headers[0].name, 1u);
  EXPECT_EQ(headers[0].value, MetadataHeaderValue(std::string("Hi there")));
  EXPECT_EQ(headers[1].name, 49u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(headers[1].value));
  EXPECT_EQ(headers[2].name, 0u);
  EXPECT_EQ(headers[2].name_text, "X-Custom");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(headers[2].value));
  EXPECT_EQ(headers[3].name, 12u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(headers[3].value));
  EXPECT_EQ(headers[4].name, 5u);
  const auto& date = std::get<MetadataDateTime>(headers[4].value);
  EXPECT_EQ(date, (MetadataDateTime{2024, 1, 1, 10, 0, 0, -5, 0}));
  EXPECT_EQ(headers[5].name, 33u);
  EXPECT_EQ(headers[5].value, MetadataHeaderValue(std::string("<list.example.com>")));
  // Addresses outside a group are gathered in a group without a name.
  EXPECT_EQ(headers[6].name, 2u);
  const auto& groups = std::get<std::vector<MetadataGroup>>(headers[6].value);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (MetadataGroup{std::nullopt, {MetadataAddress{"Ann", "ann@example.com"}}}));
  EXPECT_EQ(groups[1], (MetadataGroup{"Team", {MetadataAddress{std::nullopt, "bob@example.com"}}}));
  const auto& type = std::get<MetadataContentType>(headers[7].value);
  EXPECT_EQ(type, (MetadataContentType{"text", "plain", {MetadataAttribute{"charset", "utf-8"}}}));
  // Offsets: the field start, then distances from it.
  EXPECT_EQ(headers[1].offset_field, 19u);
  EXPECT_EQ(headers[1].offset_start, 14u);
  EXPECT_EQ(headers[1].offset_end, 19u);
}

TEST(BuildContents, HeaderDistancesKeepTheirLow16Bits) {
  // The header ends 70000 bytes after its start.
  const std::string name = "X-Long:";
  const std::string raw = name + std::string(70000 - name.size() - 2, 'a') + "\r\n\r\nbody\r\n";
  const auto contents = contents_of(raw);
  const auto& h = contents[0].parts[0].headers.at(0);
  EXPECT_EQ(h.offset_field, 0u);
  EXPECT_EQ(h.offset_start, 7u);
  EXPECT_EQ(h.offset_end, 70000u - 65536u);
}

TEST(BuildContents, SizeWordCarriesProblemAndEncoding) {
  const std::string raw =
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nab=3Dc\r\n"
      "--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD*\r\n"
      "--b--\r\n";
  const auto contents = contents_of(raw);
  ASSERT_EQ(contents[0].parts.size(), 3u);
  const uint32_t qp = contents[0].parts[1].size_word;
  const uint32_t b64 = contents[0].parts[2].size_word;
  EXPECT_EQ(qp >> 29, 0b010u);
  EXPECT_EQ(qp & 0x1FFFFFFF, 4u);  // "ab=c"
  EXPECT_EQ(b64 >> 29, 0b101u);
  EXPECT_EQ(b64 & 0x1FFFFFFF, 3u);  // "ABC"
  EXPECT_EQ(contents[0].attachments, (std::vector<uint16_t>{2}));
}

}  // namespace
}  // namespace v016::email::message::metadata
