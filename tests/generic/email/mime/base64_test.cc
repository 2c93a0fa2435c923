// Base64 transfer decoding: fixed decodings, and the scan that sizes and
// checks a body without decoding it agrees with the decoder on every input.
#include <gtest/gtest.h>

#include <string>

#include "generic/email/mime/decode.h"

namespace generic::email::mime {
namespace {

struct Base64Case {
  const char* name;
  std::string in;
  std::string out;
  bool problem;
};

const Base64Case kBase64Cases[] = {
    {"empty", "", "", false},
    {"padded", "SGVsbG8=", "Hello", false},
    {"folded lines", "SGVs\r\nbG8g\r\nd29y\tbGQ=", "Hello world", false},
    {"no padding", "SGVsbG8", "Hello", false},
    {"full groups", "AAEC/w==", std::string("\x00\x01\x02\xff", 4), false},
    {"one dangling symbol", "SGVsb", "Hel", true},
    {"symbol after padding", "SG=Vs", "Hel", true},
    {"byte outside the alphabet", "SG*Vs", "Hel", true},
    {"high bytes", "SG\xc3\xa9Vs", "Hel", true},
};

TEST(Base64, DecodesAndScansAlike) {
  for (const auto& c : kBase64Cases) {
    SCOPED_TRACE(c.name);
    bool problem = false;
    EXPECT_EQ(decode_base64(c.in, &problem), c.out);
    EXPECT_EQ(problem, c.problem);
    const Base64Scan scan = scan_base64(c.in);
    EXPECT_EQ(scan.size, c.out.size());
    EXPECT_EQ(scan.problem, c.problem);
  }
}

// Every byte value at every position of a group, with and without a
// trailing byte: the scan's size and problem match the decoder's.
TEST(Base64, ScanMatchesTheDecoderForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    for (const std::string& prefix : {std::string(), std::string("Q"), std::string("QU"), std::string("QUJ")}) {
      for (const std::string& suffix : {std::string(), std::string("Q"), std::string("=")}) {
        const std::string in = prefix + static_cast<char>(b) + suffix;
        bool problem = false;
        const std::string out = decode_base64(in, &problem);
        const Base64Scan scan = scan_base64(in);
        EXPECT_EQ(scan.size, out.size()) << "byte " << b << " in \"" << in << "\"";
        EXPECT_EQ(scan.problem, problem) << "byte " << b << " in \"" << in << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace generic::email::mime
