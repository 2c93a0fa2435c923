#include <gtest/gtest.h>

#include <string>

#include "v1/email/metadata.h"
#include "v1/email/metadata_text.h"
#include "v1/email/mime.h"

namespace v1::email {
namespace {

std::string crlf(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\r\n";
    else out.push_back(c);
  }
  return out;
}

MessageMetadata::Built build(std::string_view raw, std::string_view prefix = {},
                             std::span<const MetadataHeader> prefix_headers = {}) {
  auto parsed = mime::parse_message(crlf(raw));
  return MessageMetadata::from_parsed(parsed, {prefix, prefix_headers}, {});
}

TEST(HeaderNameId, KnownNamesIgnoringAsciiCase) {
  struct Case {
    std::string name;
    uint8_t id;
  } cases[] = {
      {"subject", 1},
      {"SuBjEcT", 1},
      {"content-md5", 172},
      {"x-ms-exchange-crosstenant-originalattributedtenantconnectingip", 156},
      {"X-MS-EXCHANGE-CROSSTENANT-ORIGINALATTRIBUTEDTENANTCONNECTINGIP", 156},
      {"x-ms-exchange-crosstenant-originalattributedtenantconnectingipx", 0},  // 63 bytes
      {"x", 0},
      {"to", 3},
      {"x-unknown", 0},
      {"subj\xC3\xA9" "ct", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(header_name_id(c.name), c.id) << c.name;
}

TEST(MetadataText, PoolRule) {
  MessageMetadata m;
  MetadataText t(m);
  EXPECT_EQ(t.append(""), (TextRef{0, 0}));
  std::string long_text(69999, 'a');
  long_text.insert(65533, "\xE2\x82\xAC");  // a 3-byte character across the 65534 limit
  TextRef r = t.append(long_text);
  EXPECT_EQ(r, (TextRef{0, 65533}));

  MessageMetadata full;
  full.text.assign(4194300, 'x');
  MetadataText f(full);
  EXPECT_EQ(f.append("abc\xE2\x82\xAC" "defg"), (TextRef{4194300, 3}));
  EXPECT_EQ(f.append("0123456789", 127), (TextRef{4194303, 10}));  // a content type keeps its room
  EXPECT_FALSE(f.append("z").present());
  EXPECT_EQ(f.append_bracketed(""), (TextRef{static_cast<uint32_t>(full.text.size()), 0}));
}

TEST(MessageMetadataBuild, AddressFieldsWithSeveralHeadersAndGroups) {
  auto b = build(
      "From: a@x.org, B <b@x.org>\n"
      "From: c@x.org, d@x.org\n"
      "To: team: m1@x.org, m2@x.org;\n"
      "\nbody\n");
  const auto& m = b.metadata;
  const auto& msg = m.messages[0];
  EXPECT_EQ(msg.from.range, (ListRange{0, 4}));
  EXPECT_EQ(msg.from.last_start, 2u);
  EXPECT_EQ(m.text_of(m.addresses[1].name), "B");
  EXPECT_EQ(m.text_of(m.addresses[3].address), "d@x.org");
  EXPECT_EQ(msg.sender.range, (ListRange{4, 0}));
  EXPECT_EQ(msg.to.range, (ListRange{4, 3}));
  EXPECT_EQ(msg.to.last_start, 0u);
  EXPECT_EQ(m.addresses[4].group, 0x8002);
  EXPECT_EQ(m.text_of(m.addresses[4].name), "team");
  EXPECT_FALSE(m.addresses[4].address.present());
  EXPECT_EQ(m.addresses[5].group, 0);
}

TEST(MessageMetadataBuild, AGroupCutByTheAddressLimit) {
  // A field may add 32767 entries to an empty list: 32764 addresses leave room
  // for a group's head and two of its three members.
  std::string from = "From: ";
  for (int i = 0; i < 32764; ++i) from += "a@x, ";
  from += "team: m1@x, m2@x, m3@x;\n";
  auto b = build(from + "\nbody\n");
  const auto& m = b.metadata;
  ASSERT_EQ(m.addresses.size(), 32767u);
  EXPECT_EQ(m.addresses[32764].group, 0x8002);
  EXPECT_EQ(m.text_of(m.addresses[32766].address), "m2@x");
  EXPECT_EQ(m.messages[0].from.range.count, 32767);
}

TEST(MessageMetadataBuild, IdentifiersDatesAndSubject) {
  auto b = build(
      "Subject: Re: hello\n"
      "Message-ID: <one@x>\n"
      "In-Reply-To: <a@x> <b@x>\n"
      "Date: whenever\n"
      " you like\n"
      "\nbody\n");
  const auto& m = b.metadata;
  const auto& msg = m.messages[0];
  EXPECT_EQ(m.text_of(msg.subject), "Re: hello");
  ASSERT_EQ(msg.message_id.count, 1);
  TextRef id = m.text_refs[msg.message_id.start];
  EXPECT_EQ(m.text_of(id), "one@x");
  EXPECT_EQ(m.text.substr(id.offset - 1, id.length + 2), "<one@x>");
  ASSERT_EQ(msg.in_reply_to.count, 2);
  TextRef first = m.text_refs[msg.in_reply_to.start];
  EXPECT_EQ(m.text.substr(first.offset - 1, 11), "<a@x> <b@x>");
  EXPECT_FALSE(msg.date_present);
  EXPECT_EQ(m.text_of(msg.date_text), "whenever you like");

  auto dated = build("Date: Tue, 1 Jul 2003 10:52:37 -0130\n\nx\n");
  const auto& d = dated.metadata.messages[0];
  EXPECT_TRUE(d.date_present);
  EXPECT_EQ(d.date, (CompactDate{2003, 7, 1, 10, 52, 37, 1, 0x9E}));
  EXPECT_FALSE(d.date_text.present());
  EXPECT_EQ(d.message_id, kNoIdList);
}

TEST(MessageMetadataBuild, PartsOffsetsAndPreview) {
  const std::string prefix = "X-Prefix: 1\r\n";
  const MetadataHeader prefix_header{0, 0, 9, 13};
  auto b = build(
      "Content-Type: multipart/alternative; boundary=b\n\n"
      "--b\nContent-Type: text/plain; charset=utf-8\n\nHello   preview\n"
      "--b\nContent-Type: text/html\n\n<b>Hi</b>\n"
      "--b--\n",
      prefix, std::span(&prefix_header, 1));
  const auto& m = b.metadata;
  ASSERT_EQ(m.parts.size(), 3u);
  const auto& root = m.parts[0];
  EXPECT_EQ(root.offset_header, 0u);
  EXPECT_EQ(root.offset_body, prefix.size() + m.raw_header_size);
  EXPECT_EQ(b.tail.size(), root.offset_body);
  EXPECT_TRUE(b.tail.starts_with(prefix));
  EXPECT_EQ(root.headers, (ListRange{0, 2}));
  EXPECT_EQ(m.headers[0], prefix_header);
  EXPECT_EQ(m.headers[1].id, 22);  // content-type
  EXPECT_EQ(m.headers[1].name_start, prefix.size());
  EXPECT_EQ(root.flags >> 8, 4);
  std::vector<uint32_t> children(m.part_ids.begin() + root.sub.start,
                                 m.part_ids.begin() + root.sub.start + root.sub.count);
  EXPECT_EQ(children, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(m.text_of(m.preview), "Hello preview");
  const auto& text = m.parts[1];
  EXPECT_EQ(m.text_of(text.content_type), "text");
  EXPECT_EQ(m.text_of(text.content_subtype), "plain");
  ASSERT_EQ(text.content_params.count, 1);
  EXPECT_EQ(m.text_of(m.params[text.content_params.start].value), "utf-8");
  EXPECT_EQ(text.lines, 0u);
  EXPECT_EQ(text.decoded_size, 15u);
  EXPECT_FALSE(b.has_attachment);
}

TEST(MessageMetadataBuild, NestedMessagesAndEncodedBuffers) {
  auto b = build(
      "Content-Type: multipart/mixed; boundary=b\n\n"
      "--b\n\ntext\n"
      "--b\nContent-Type: message/rfc822\n\nSubject: inner\n\nin\n"
      "--b\nContent-Type: message/rfc822\nContent-Transfer-Encoding: base64\n\n"
      "U3ViamVjdDogZW5jb2RlZA0KDQpib2R5DQo=\n"
      "--b--\n",
      "PP");
  const auto& m = b.metadata;
  ASSERT_EQ(m.messages.size(), 3u);
  EXPECT_EQ(m.messages[1].parts, (ListRange{4, 1}));
  EXPECT_EQ(m.messages[1].parent_part, 2u);
  EXPECT_EQ(m.parts[2].sub, (ListRange{1, 0}));
  EXPECT_EQ(m.text_of(m.messages[1].subject), "inner");
  // In place: offsets count from the start of the stored message (prefix included).
  const auto& inner = m.parts[4];
  const std::string raw = mime::parse_message(crlf(
      "Content-Type: multipart/mixed; boundary=b\n\n--b\n\ntext\n--b\nContent-Type: message/rfc822\n\n")).raw;
  EXPECT_EQ(m.headers[inner.headers.start].id, 1);
  EXPECT_EQ(m.headers[inner.headers.start].name_start, 2 + raw.size());
  EXPECT_EQ(inner.offset_header, 2 + raw.size());
  // Decoded into a buffer of its own: offsets count from that buffer.
  const auto& own = m.parts[5];
  EXPECT_EQ(own.offset_header, 0u);
  EXPECT_EQ(own.offset_body, 20u);
  EXPECT_EQ(m.text_of(m.messages[2].subject), "encoded");
  EXPECT_TRUE(b.has_attachment);
}

TEST(MessageMetadataBuild, HasAttachment) {
  struct Case {
    const char* name;
    const char* part_headers;
    bool expected;
  } cases[] = {
      {"inline in capitals", "Content-Type: image/png\nContent-Disposition: INLINE; filename=a.png\n", false},
      {"no disposition", "Content-Type: application/pdf\n", true},
      {"attachment", "Content-Type: image/png\nContent-Disposition: attachment\n", true},
      {"inline message", "Content-Type: message/rfc822\nContent-Disposition: inline\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string raw = std::string("Content-Type: multipart/mixed; boundary=b\n\n--b\n\ntext\n--b\n") + c.part_headers +
                      "\nSubject: x\n\ndata\n--b--\n";
    EXPECT_EQ(build(raw).has_attachment, c.expected);
  }
  EXPECT_FALSE(build("Subject: plain\n\nbody\n").has_attachment);
}

TEST(MessageMetadataBuild, ParameterListStopsAt4096ButKeepsPriorityNames) {
  std::string ct = "Content-Type: text/plain";
  for (int i = 1; i <= 5000; ++i) ct += i == 4500 ? "; charset=utf-8" : "; p" + std::to_string(i) + "=v";
  auto b = build(ct + "\n\nbody\n");
  const auto& m = b.metadata;
  EXPECT_EQ(m.params.size(), 4097u);
  EXPECT_EQ(m.parts[0].content_params, (ListRange{0, 4097}));
  EXPECT_EQ(m.text_of(m.params.back().name), "charset");
}

TEST(MessageMetadataBuild, PartsBeyondTheLimitAreLeftOut) {
  std::string raw = "Content-Type: multipart/mixed; boundary=b\n\n";
  for (int i = 0; i < 20000; ++i) raw += "--b\n\nx\n";
  raw += "--b--\n";
  auto b = build(raw);
  const auto& m = b.metadata;
  EXPECT_EQ(m.parts.size(), kMaxParts);
  EXPECT_EQ(m.messages[0].parts, (ListRange{0, static_cast<uint16_t>(kMaxParts)}));
  EXPECT_EQ(m.parts[0].sub.count, kMaxParts - 1);
  EXPECT_EQ(m.messages[0].text_body.count, kMaxParts - 1);
}

}  // namespace
}  // namespace v1::email
