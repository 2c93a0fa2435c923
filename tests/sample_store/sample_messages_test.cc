// Generated messages: each shape carries what makes it that shape, the
// seed decides the bytes, and the import stand-in writes nothing.
#include "sample_store/sample_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace sample_store {
namespace {

TEST(SampleMessages, EachShapeHasItsParts) {
  struct Case {
    MessageShape shape;
    std::vector<std::string> parts;
  } cases[] = {
      {MessageShape::Plain, {"Content-Type: text/plain; charset=utf-8\r\n\r\nLine 1 about the "}},
      {MessageShape::Html, {"multipart/alternative; boundary=", "Content-Type: text/html", "<html><body>"}},
      {MessageShape::Attachment,
       {"multipart/mixed", "Content-Disposition: attachment; filename=", "Content-Transfer-Encoding: base64"}},
      {MessageShape::Nested, {"Subject: Fwd: Original ", "Content-Type: message/rfc822\r\n\r\nFrom: someone@x.test"}},
      {MessageShape::EncodedWords,
       {"From: =?UTF-8?Q?J=C3=B6rg_M=C3=BCller?= <", "Subject: =?UTF-8?B?w5xiZXIgZGFz?= ",
        "=?ISO-8859-1?Q?=E0_bient=F4t?=", "Gr=FC=DFe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    SampleRandom random(3);
    const std::string m = generate_message(random, c.shape, 1735812000, "someone@x.test", 4);
    EXPECT_NE(m.find("Date: Thu, 02 Jan 2025 10:00:00 +0000\r\n"), std::string::npos);
    EXPECT_NE(m.find("In-Reply-To: <thread-4@sample.test>\r\nMIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_TRUE(m.ends_with("\r\n"));
    for (const auto& part : c.parts) EXPECT_NE(m.find(part), std::string::npos) << part;
    if (c.shape == MessageShape::Attachment) {
      EXPECT_GT(m.size(), 4u * 1024 * 1024 / 3);
    }
    SampleRandom again(3);
    EXPECT_EQ(generate_message(again, c.shape, 1735812000, "someone@x.test", 4), m);
    SampleRandom other(4);
    EXPECT_NE(generate_message(other, c.shape, 1735812000, "someone@x.test", 4), m);
  }
}

TEST(SampleMessages, TheImportIsNotYetAvailable) {
  v016::store::WriteBatch batch;
  auto r = write_message(batch, 1, {0}, {}, "Subject: x\r\n\r\nbody\r\n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "importing e-mail messages is not yet available");
  EXPECT_TRUE(batch.ops().empty());
}

TEST(SampleRandomNumbers, FixedOutputsOfTheSeed) {
  // SplitMix64 of seed 0: the published first outputs.
  SampleRandom random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.below(0), 0u);
}

}  // namespace
}  // namespace sample_store
