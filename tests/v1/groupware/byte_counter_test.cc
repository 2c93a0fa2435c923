// The counting sink behind the output buffer and the folding writer: the
// count equals the octets the same writes give a text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "v1/groupware/byte_counter.h"
#include "v1/quillet/writer.h"

namespace v1::groupware {
namespace {

using quillet::FoldedWriter;
using quillet::LineBuffer;

const std::string kEuroSign = "\xE2\x82\xAC";

TEST(V1ByteCounter, CountsFoldedValues) {
  struct Case {
    const char* what;
    std::size_t start;
    std::string value;
    uint64_t added;
    std::size_t line_length;
  } cases[] = {
      {"75 octets fill the line", 0, std::string(75, 'a'), 75, 75},
      {"76 octets fold once", 0, std::string(76, 'a'), 79, 2},
      {"200 octets fold twice", 0, std::string(200, 'a'), 206, 52},
      {"two-byte character at 74", 74, "\xC3\xA9", 5, 3},
      {"euro sign at 73 moves", 73, kEuroSign, 6, 4},
      {"euro sign at 72 fits", 72, kEuroSign, 3, 75},
      {"emoji at 74 moves", 74, "\xF0\x9F\x98\x80", 7, 5},
      {"nothing", 30, "", 0, 30},
  };
  for (const auto& c : cases) {
    uint64_t total = 0;
    ByteCounter counter(total);
    LineBuffer buffer(counter);
    FoldedWriter w(buffer);
    ASSERT_TRUE(w.write_bytes(std::string(c.start, 'x')));
    ASSERT_TRUE(w.write_text(c.value));
    EXPECT_EQ(w.line_length(), c.line_length) << c.what;
    ASSERT_TRUE(buffer.flush());
    EXPECT_EQ(total, c.start + c.added) << c.what;
  }
}

TEST(V1ByteCounter, StagedHandOvers) {
  uint64_t total = 0;
  ByteCounter counter(total);
  LineBuffer buffer(counter);
  ASSERT_TRUE(buffer.append(std::string(10, 'a')));
  EXPECT_EQ(total, 0u);
  // A long piece: the ten waiting bytes are counted, then the 300 at once.
  ASSERT_TRUE(buffer.write_through(std::string(300, 'b')));
  EXPECT_EQ(total, 310u);
  EXPECT_EQ(buffer.fill(), 0u);
  ASSERT_TRUE(buffer.append(std::string(10, 'a')));
  ASSERT_TRUE(buffer.write_through(std::string(20, 'c')));
  EXPECT_EQ(total, 320u);
  EXPECT_EQ(buffer.fill(), 20u);

  // A closing line that no longer fits behind 4090 waiting bytes: those are
  // counted first, the line at the final flush.
  uint64_t card = 0;
  ByteCounter card_counter(card);
  LineBuffer card_buffer(card_counter);
  ASSERT_TRUE(card_buffer.append(std::string(4090, 'x')));
  ASSERT_TRUE(card_buffer.append("END:VCARD\r\n"));
  EXPECT_EQ(card, 4090u);
  ASSERT_TRUE(card_buffer.flush());
  EXPECT_EQ(card, 4101u);
}

TEST(V1ByteCounter, InvalidTextIsNotCounted) {
  uint64_t total = 0;
  ByteCounter counter(total);
  LineBuffer buffer(counter);
  ASSERT_TRUE(buffer.append("ok"));
  EXPECT_FALSE(buffer.write_validated("\xFF"));
  EXPECT_EQ(total, 0u);
  // Bytes cut inside a character by the byte write fail when handed over.
  LineBuffer cut(counter);
  FoldedWriter cut_writer(cut);
  ASSERT_TRUE(cut_writer.write_bytes(std::string(74, 'x') + kEuroSign));
  EXPECT_FALSE(cut.flush());
  EXPECT_EQ(total, 0u);
}

}  // namespace
}  // namespace v1::groupware
