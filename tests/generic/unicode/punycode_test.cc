// Punycode labels, checked against the sample strings of RFC 3492.
#include "generic/unicode/punycode.h"

#include <gtest/gtest.h>

namespace generic::unicode {
namespace {

TEST(Punycode, SampleStrings) {
  struct Case {
    std::string_view encoded;
    std::string_view decoded;
  };
  const Case cases[] = {
      {"egbpdaj6bu4bxfgehfvwxn", "\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
                                 "\u0628\u064A\u061F"},
      {"ihqwcrb4cv8a8dqg056pqjye", "\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587"},
      {"3B-ww4c5e180e575a65lsy2b", "3\u5E74B\u7D44\u91D1\u516B\u5148\u751F"},
      {"-> $1.00 <--", "-> $1.00 <-"},
      {"mnchen-3ya", "m\u00FCnchen"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_punycode(c.encoded), std::optional<std::string>(c.decoded)) << c.encoded;
}

TEST(Punycode, RefusedInput) {
  // A byte outside the basic code points, a character that is no digit, an
  // overflow, a code point above U+10FFFF.
  for (std::string_view bad : {"a\xC3\xA9-b", "abc!", "99999999999", "zzzzzzzzzzzzzzzzzzzzzzzz"})
    EXPECT_EQ(decode_punycode(bad), std::nullopt) << bad;
  // Basic code points with nothing encoded after the delimiter.
  EXPECT_EQ(decode_punycode("a-"), std::optional<std::string>("a"));
}

TEST(Punycode, Labels) {
  EXPECT_EQ(decode_punycode_labels("www.xn--mnchen-3ya.de"), "www.m\u00FCnchen.de");
  EXPECT_EQ(decode_punycode_labels("xn--bad!.xn--mnchen-3ya"), "xn--bad!.m\u00FCnchen");
  EXPECT_EQ(decode_punycode_labels("Xn--mnchen-3ya.de"), "Xn--mnchen-3ya.de");
  EXPECT_EQ(decode_punycode_labels("plain.example."), "plain.example.");
}

}  // namespace
}  // namespace generic::unicode
