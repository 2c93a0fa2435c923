// The S3 client's error and the object name of a blob.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/store/error_helpers.h"
#include "v1/store/s3/s3_error.h"
#include "v1/store/s3/s3_object_key.h"

namespace v1::store::s3 {
namespace {

namespace testing = v1::store::testing;

TEST(S3Error, CodeOnlyForStatusAndWritesNotSeen) {
  using Kind = trc::S3ClientError::Kind;
  struct Case {
    trc::S3ClientError in;
    std::vector<std::string> keys;
    uint64_t code;
  };
  const std::string lost =
      "PUT acknowledged with 2xx but object not visible to read path; backend may be silently losing writes";
  const Case cases[] = {
      {{"S3 request failed: connection refused", Kind::Other, 0}, {"reason"}, ~0ull},
      {{"S3 returned status 503", Kind::Status, 503}, {"reason", "code"}, 503},
      {{lost, Kind::WriteNotVisible, 0}, {"reason", "code"}, 404},
      {{"Invalid S3 object key k", Kind::Other, 0}, {"reason"}, ~0ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.text);
    Error e = s3_error_into_trc(c.in);
    EXPECT_EQ(testing::event_name(e), "store.s3-error");
    EXPECT_EQ(testing::context_keys(e), c.keys);
    EXPECT_EQ(testing::text_of(e, trc::Key::Reason), c.in.text);
    EXPECT_EQ(testing::uint_of(e, trc::Key::Code), c.code);
  }
}

TEST(S3ObjectKey, PrefixThenBase32Name) {
  // 00 44 32 14 C7 is the 5-bit groups 0..7; FF is 31 then 28 (padded).
  const Bytes five{0x00, 0x44, 0x32, 0x14, 0xC7};
  EXPECT_EQ(s3_object_key(std::nullopt, five), "abcdefgh");
  EXPECT_EQ(s3_object_key("", five), "abcdefgh");
  EXPECT_EQ(s3_object_key("blobs/", five), "blobs/abcdefgh");
  EXPECT_EQ(s3_object_key(std::nullopt, Bytes{0xFF}), "32");
  EXPECT_EQ(s3_object_key(std::nullopt, Bytes(32, 0)), std::string(52, 'a'));
}

}  // namespace
}  // namespace v1::store::s3
