// Protected header names: known headers by their parser name, other names
// as written, invalid entries dropped.
#include "v016/common/sieve/protected_headers.h"

#include <gtest/gtest.h>

namespace v016::common::sieve {
namespace {

using generic::email::mime::HeaderName;

TEST(ProtectedHeaders, KnownCustomAndDropped) {
  auto out = protected_header_names({"Subject", "subject", "X-My_Header-2", "", "X Bad", "R\xC3\xA9", "a:b"});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], ProtectedHeader(HeaderName::Subject));
  EXPECT_EQ(out[1], ProtectedHeader(HeaderName::Subject));
  EXPECT_EQ(out[2], ProtectedHeader(std::string("X-My_Header-2")));
  EXPECT_TRUE(protected_header_names({}).empty());
  EXPECT_TRUE(protected_header_names({"", " "}).empty());
}

}  // namespace
}  // namespace v016::common::sieve
