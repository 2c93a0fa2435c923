// Damaged and truncated messages never break the parser, the metadata
// builder, its archive or the row reader.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "v1/email/metadata_archive.h"
#include "v1/email/metadata_row.h"
#include "v1/email/mime.h"
#include "v1/email/thread_name.h"

namespace v1::email {
namespace {

const std::string kSample =
    "Subject: =?utf-8?B?w6k=?= Re: x\r\nFrom: a <a@b>, g: c@d, e@f;\r\nDate: Mon, 2 Jan 2006 15:04:05 -0700\r\n"
    "Content-Type: multipart/mixed; boundary=\"zz\"\r\n\r\n"
    "--zz\r\nContent-Type: multipart/alternative; boundary=yy\r\n\r\n"
    "--yy\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "caf=E9\r\n--yy\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--yy--\r\n"
    "--zz\r\nContent-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "U3ViamVjdDogaQ0KDQpib2R5DQo=\r\n"
    "--zz\r\nContent-Type: application/octet-stream; name*0*=utf-8''%C3; name*1=x\r\n\r\nAAAA\r\n--zz--\r\n";

void exercise(std::string raw) {
  auto parsed = mime::parse_message(std::move(raw));
  auto built = MessageMetadata::from_parsed(parsed, {"P: 1\r\n", {}}, {});
  auto row = write_metadata_row(built.metadata, built.tail);
  ASSERT_TRUE(row);
  auto opened = MetadataRow::unarchive(*row);
  ASSERT_TRUE(opened);
  auto root = opened->check_archived();
  ASSERT_TRUE(root);
  auto raw_headers = opened->raw_headers();
  ASSERT_TRUE(raw_headers);
  if (!stored_thread_name(*root)) {
    v1::store::ByteView view = std::holds_alternative<v1::store::Bytes>(*raw_headers)
                                   ? v1::store::ByteView(std::get<v1::store::Bytes>(*raw_headers))
                                   : std::get<v1::store::ByteView>(*raw_headers);
    thread_name_from_raw_headers(*root, view);
  }
  auto valid = ArchivedMetadata::validate(opened->archive());
  EXPECT_TRUE(valid) << (valid ? "" : valid.error());
}

TEST(DamagedInput, EveryTruncationOfASample) {
  for (std::size_t n = 0; n <= kSample.size(); ++n) exercise(kSample.substr(0, n));
}

TEST(DamagedInput, RandomByteChanges) {
  std::mt19937 rng(40);
  for (int round = 0; round < 300; ++round) {
    std::string s = kSample;
    for (int k = 0; k < 8; ++k) s[rng() % s.size()] = static_cast<char>(rng());
    exercise(std::move(s));
  }
}

}  // namespace
}  // namespace v1::email
