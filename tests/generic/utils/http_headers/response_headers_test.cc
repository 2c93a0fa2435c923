// Configured response headers: trimming and lower-casing, the name and value
// rules at their edges, order with repeated names, and a refused pair
// dropping every pair.
#include "generic/utils/http_headers/response_headers.h"

#include <gtest/gtest.h>

namespace generic::utils::http_headers {
namespace {

const std::string kBadName = "Invalid header found in property \"http.headers\": invalid HTTP header name";
const std::string kBadValue = "Invalid header found in property \"http.headers\": failed to parse header value";

TEST(ResponseHeaders, AcceptedPairsAreNormalised) {
  struct Case {
    HeaderPair in;
    HeaderPair out;
  };
  const Case cases[] = {
      {{"  X-Frame-Options\t", " DENY "}, {"x-frame-options", "DENY"}},
      {{"a!#$%&'*+-.^_`|~9", ""}, {"a!#$%&'*+-.^_`|~9", ""}},
      {{"x-note", "two\twords"}, {"x-note", "two\twords"}},
      {{"x-note", "\nedge\r\n"}, {"x-note", "edge"}},
      {{"x-note", "caf\xC3\xA9 \xE2\x82\xAC"}, {"x-note", "caf\xC3\xA9 \xE2\x82\xAC"}},
      // U+00A0 and U+3000 are white space too.
      {{"\xC2\xA0X\xE3\x80\x80", "\xC2\xA0v"}, {"x", "v"}},
      {{std::string(65535, 'N'), "v"}, {std::string(65535, 'n'), "v"}},
  };
  for (const auto& c : cases) {
    const HeaderPair in[] = {c.in};
    auto got = parse_response_headers(in);
    ASSERT_TRUE(got) << c.in.first.substr(0, 40) << ": " << got.error();
    EXPECT_EQ(*got, std::vector<HeaderPair>{c.out});
  }
}

TEST(ResponseHeaders, RefusedPairsGiveTheirReason) {
  struct Case {
    HeaderPair in;
    const std::string& error;
  };
  const Case cases[] = {
      {{"X Frame", "v"}, kBadName},          {{":authority", "v"}, kBadName},
      {{"", "v"}, kBadName},                 {{" \t\n", "v"}, kBadName},
      {{"x-caf\xC3\xA9", "v"}, kBadName},    {{std::string(65536, 'n'), "v"}, kBadName},
      {{"x-note", "two\nwords"}, kBadValue}, {{"x-note", "two\rwords"}, kBadValue},
      {{"x-note", "a\x7F"}, kBadValue},      {{"x-note", std::string("a\0b", 3)}, kBadValue},
  };
  for (const auto& c : cases) {
    const HeaderPair in[] = {c.in};
    auto got = parse_response_headers(in);
    ASSERT_FALSE(got) << c.in.first.substr(0, 40);
    EXPECT_EQ(got.error(), c.error);
  }
}

TEST(ResponseHeaders, OrderAndRepeatedNamesAreKept) {
  const HeaderPair in[] = {{"X-A", "1"}, {"x-b", "2"}, {"x-a", "3"}};
  EXPECT_EQ(parse_response_headers(in), (std::vector<HeaderPair>{{"x-a", "1"}, {"x-b", "2"}, {"x-a", "3"}}));
  EXPECT_EQ(parse_response_headers({}), std::vector<HeaderPair>{});
}

// One bad pair between good ones: nothing is kept, and the first refusal
// is the one reported.
TEST(ResponseHeaders, FirstRefusalDropsEveryPair) {
  const HeaderPair in[] = {{"x-good", "1"}, {"x bad", "2"}, {"x-good-too", "3"}, {"x-worse", "\n\x01\n"}};
  auto got = parse_response_headers(in);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), kBadName);
  EXPECT_EQ(std::string(kResponseHeaderFailurePrefix) + got.error(),
            "Failed to parse HTTP headers: Invalid header found in property \"http.headers\": invalid HTTP header "
            "name");
}

}  // namespace
}  // namespace generic::utils::http_headers
