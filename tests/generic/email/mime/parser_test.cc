#include "generic/email/mime/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "generic/email/mime/decode.h"
#include "generic/email/mime/header_values.h"

namespace generic::email::mime {
namespace {

std::string crlf(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\r\n";
    else out.push_back(c);
  }
  return out;
}

std::string_view slice(const ParsedMessage& m, const Part& p, uint32_t from, uint32_t to) {
  return m.buffer_of(p).substr(from, to - from);
}

TEST(MimeParser, HeadersCarryRawOffsetsAndDecodedValues) {
  auto m = parse_message(crlf(
      "Subject: =?UTF-8?B?SGVsbG8=?= =?ISO-8859-1?Q?W=F6rld?=\n"
      "From: \"Doe, Jane\" <jane@example.com>, bob@example.org (Bob)\n"
      "To: team: a@x.org, B <b@x.org>;, c@x.org\n"
      "From sender Tue Jul  1 10:52:37 2003\n"
      "X-Custom  : folded\n"
      " value\n"
      "\n"
      "Body\n"));
  ASSERT_EQ(m.parts.size(), 1u);
  const Part& p = m.parts[0];
  ASSERT_EQ(p.headers.size(), 4u);
  EXPECT_EQ(std::get<std::string>(p.headers[0].value), "HelloWörld");
  EXPECT_EQ(p.headers[0].name, HeaderName::Subject);
  const Header& custom = p.headers[3];
  EXPECT_EQ(custom.name, HeaderName::Other);
  EXPECT_EQ(custom.name_text(), "X-Custom");
  EXPECT_EQ(slice(m, p, custom.offset_field, custom.offset_start), "X-Custom  :");
  EXPECT_EQ(slice(m, p, custom.offset_start, custom.offset_end), " folded\r\n value\r\n");
  EXPECT_EQ(std::get<std::string>(custom.value), "folded value");
  EXPECT_EQ(m.raw.substr(p.offset_body), "Body\r\n");

  auto from = std::get<AddressList>(p.headers[1].value);
  ASSERT_EQ(from.size(), 2u);
  EXPECT_EQ(from[0].name, "Doe, Jane");
  EXPECT_EQ(from[0].address, "jane@example.com");
  EXPECT_EQ(from[1].name, "Bob");
  EXPECT_EQ(from[1].address, "bob@example.org");

  auto to = std::get<AddressList>(p.headers[2].value);
  ASSERT_EQ(to.size(), 4u);
  EXPECT_EQ(to[0].name, "team");
  EXPECT_FALSE(to[0].address);
  EXPECT_EQ(to[0].group_members, 2u);
  EXPECT_EQ(to[2].name, "B");
  EXPECT_FALSE(to[3].group_members);
  EXPECT_EQ(to[3].address, "c@x.org");
}

TEST(MimeParser, BodyListsFollowTheMultipartStructure) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<uint32_t> text, html, attachments;
  };
  std::string alternative =
      "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
      "--b1\nContent-Type: text/plain\n\nplain\n"
      "--b1\nContent-Type: text/html\n\n<p>html</p>\n"
      "--b1--\n";
  std::string mixed =
      "Content-Type: multipart/mixed; boundary=b1\n\n"
      "preamble\n"
      "--b1\n\nplain\n"
      "--b1\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=a.pdf\n\n%PDF\n"
      "--b1--\nepilogue\n";
  std::string related =
      "Content-Type: multipart/alternative; boundary=outer\n\n"
      "--outer\nContent-Type: text/plain\n\nplain\n"
      "--outer\nContent-Type: multipart/related; boundary=inner\n\n"
      "--inner\nContent-Type: text/html\n\n<img src=cid:x>\n"
      "--inner\nContent-Type: image/png\nContent-ID: <x>\n\nPNG\n"
      "--inner--\n"
      "--outer--\n";
  const Case cases[] = {
      {"alternative", alternative, {1}, {2}, {}},
      {"mixed", mixed, {1}, {1}, {2}},
      {"related inside alternative", related, {1}, {3}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = parse_message(crlf(c.body));
    ASSERT_EQ(m.messages.size(), 1u);
    EXPECT_EQ(m.parts[0].kind, PartKind::Multipart);
    EXPECT_EQ(m.root().text_body, c.text);
    EXPECT_EQ(m.root().html_body, c.html);
    EXPECT_EQ(m.root().attachments, c.attachments);
  }
  auto m = parse_message(crlf(alternative));
  EXPECT_EQ(m.parts[0].children, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(m.raw_body(m.parts[1]), "plain");
  EXPECT_EQ(m.parts[2].kind, PartKind::Html);
  EXPECT_EQ(m.parts[0].status & kStatusUnterminated, 0);

  auto digest = parse_message(crlf(
      "Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n--d\n"
      "Content-Type: text/plain\n\nnote\n--d--\n"));
  ASSERT_EQ(digest.messages.size(), 2u);
  EXPECT_EQ(digest.parts[1].kind, PartKind::Message);  // message/rfc822 by default
  EXPECT_EQ(digest.parts[3].kind, PartKind::Text);
  EXPECT_EQ(digest.root().attachments, (std::vector<uint32_t>{1}));

  auto open = parse_message(crlf("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nonly\n"));
  EXPECT_NE(open.parts[0].status & kStatusUnterminated, 0);
  ASSERT_EQ(open.parts.size(), 2u);
  EXPECT_EQ(open.raw_body(open.parts[1]), "only\r\n");
}

TEST(MimeParser, NestedMessagesKeepOffsetsInTheirBuffer) {
  std::string raw = crlf(
      "Subject: outer\n"
      "Content-Type: multipart/mixed; boundary=b\n\n"
      "--b\n\ntext\n"
      "--b\nContent-Type: message/rfc822\n\n"
      "Subject: inner\nFrom: x@y.org\n\ninner body\n"
      "--b\nContent-Type: message/rfc822\nContent-Transfer-Encoding: base64\n\n"
      "U3ViamVjdDogZW5jb2RlZA0KDQpib2R5DQo=\n"
      "--b--\n");
  auto m = parse_message(raw);
  ASSERT_EQ(m.messages.size(), 3u);
  const Part& holder = m.parts[2];
  EXPECT_EQ(holder.kind, PartKind::Message);
  ASSERT_TRUE(holder.nested);
  const Message& inner = m.messages[*holder.nested];
  EXPECT_EQ(inner.parent_part, 2u);
  EXPECT_FALSE(inner.buffer);
  const Part& inner_root = m.parts[inner.root_part];
  EXPECT_EQ(inner_root.message, *holder.nested);
  const Header& subject = inner_root.headers[0];
  EXPECT_EQ(raw.substr(subject.offset_field, subject.offset_end - subject.offset_field), "Subject: inner\r\n");
  EXPECT_EQ(std::get<std::string>(subject.value), "inner");
  EXPECT_EQ(m.raw_body(inner_root), "inner body");
  EXPECT_EQ(m.root().attachments, (std::vector<uint32_t>{2, 4}));

  const Part& encoded = m.parts[4];
  const Message& own = m.messages[*encoded.nested];
  ASSERT_TRUE(own.buffer);
  EXPECT_EQ(*own.buffer, "Subject: encoded\r\n\r\nbody\r\n");
  const Part& own_root = m.parts[own.root_part];
  EXPECT_EQ(m.buffer_of(own_root).substr(own_root.headers[0].offset_field, 8), "Subject:");
  EXPECT_EQ(m.raw_body(own_root), "body\r\n");
  EXPECT_EQ(own.text_body, (std::vector<uint32_t>{own.root_part}));
}

TEST(MimeParser, TransferEncodingsAndCharsets) {
  auto m = parse_message(crlf(
      "Content-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
      "caf=E9 au=\n lait\n"
      "--b\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: BASE64 (comment)\n\n"
      "4oKsIDU=\n"
      "--b\nContent-Type: text/plain; charset=x-unknown\nContent-Transfer-Encoding: x-uuencode\n\nabc\n"
      "--b--\n"));
  ASSERT_EQ(m.parts.size(), 4u);
  EXPECT_EQ(m.parts[1].encoding, TransferEncoding::QuotedPrintable);
  EXPECT_EQ(m.body_text(m.parts[1]), "café au lait");
  EXPECT_EQ(m.parts[2].encoding, TransferEncoding::Base64);
  EXPECT_EQ(m.body_text(m.parts[2]), "€ 5");
  EXPECT_EQ(m.decoded_size(m.parts[2]), 5u);
  EXPECT_EQ(m.parts[3].encoding, TransferEncoding::None);
  EXPECT_TRUE(m.parts[3].encoding_unrecognised);
  EXPECT_NE(m.parts[3].status & kStatusCharsetFallback, 0);
  EXPECT_EQ(m.body_text(m.parts[3]), "abc");
}

TEST(MimeHeaderValues, ContentTypeParametersWithContinuations) {
  auto ct = parse_content_type(
      " Application/PDF ; name=\"=?UTF-8?Q?r=C3=A9sum=C3=A9.pdf?=\";\r\n"
      " filename*0*=utf-8''%E2%82%AC; filename*1=\".txt\"; (comment) x=y");
  ASSERT_TRUE(ct);
  EXPECT_EQ(ct->type, "application");
  EXPECT_EQ(ct->subtype, "pdf");
  EXPECT_EQ(ct->param("name"), "résumé.pdf");
  EXPECT_EQ(ct->param("filename"), "€.txt");
  EXPECT_EQ(ct->param("x"), "y");
  auto disposition = parse_content_type("inline");
  ASSERT_TRUE(disposition);
  EXPECT_FALSE(disposition->subtype);
}

TEST(MimeHeaderValues, DatesAndIdentifiers) {
  auto d = parse_date_time(" Tue, 1 Jul 2003 10:52:37 -0130 (comment)");
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, (DateTime{2003, 7, 1, 10, 52, 37, 1, 30, true}));
  EXPECT_EQ(d->to_timestamp(), 1057056757 + 5400);
  auto utc = parse_date_time("1 Jan 70 00:00 GMT");
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->to_timestamp(), 0);
  EXPECT_FALSE(parse_date_time("next tuesday"));
  EXPECT_EQ(parse_message_ids(" <a@b> (c)\r\n <c@d>"), (TextList{"a@b", "c@d"}));
  EXPECT_EQ(std::get<std::string>(parse_header_value(HeaderName::MessageId, "<only@x>")), "only@x");
  EXPECT_EQ(std::get<TextList>(parse_header_value(HeaderName::ContentLanguage, " en, de-DE ,")),
            (TextList{"en", "de-DE"}));
}

}  // namespace
}  // namespace generic::email::mime
