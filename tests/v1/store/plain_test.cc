#include <gtest/gtest.h>

#include "v1/store/plain.h"
#include "platform/text/utf8.h"
#include "v1/store/bytes.h"

namespace v1::store::plain {
namespace {

using platform::codec::Cursor;

TEST(Plain, Leb128) {
  const Bytes a{0x80, 0x01};
  Cursor c(a);
  EXPECT_EQ(read_leb128(c), 128u);
  Bytes max(9, 0xFF);
  max.push_back(0x01);
  Cursor m(max);
  EXPECT_EQ(read_leb128(m), ~0ull);
  Bytes over(9, 0xFF);
  over.push_back(0x02);
  Cursor o(over);
  EXPECT_FALSE(read_leb128(o));
  EXPECT_EQ(o.position(), 0u);
  const Bytes cut{0x80};
  Cursor k(cut);
  EXPECT_FALSE(read_leb128(k));
}

TEST(Plain, Texts) {
  const Bytes absent{0x00};
  Cursor a(absent);
  auto r = read_optional_text(a);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->has_value());
  const Bytes empty{0x01};
  Cursor e(empty);
  EXPECT_EQ(**read_optional_text(e), "");
  const Bytes ab{0x03, 'a', 'b'};
  Cursor c(ab);
  EXPECT_EQ(**read_optional_text(c), "ab");
  Cursor f(absent);
  EXPECT_EQ(*read_optional_text_or(f, "x"), "x");
  const Bytes text{0x02, 'h', 'i'};
  Cursor t(text);
  EXPECT_EQ(*read_text(t), "hi");
  EXPECT_TRUE(t.at_end());
  const Bytes short_text{0x05, 'h'};
  Cursor s(short_text);
  EXPECT_FALSE(read_text(s));
  EXPECT_EQ(s.position(), 1u);  // past the length
  const Bytes bad{0x01, 0xC3};
  Cursor b(bad);
  EXPECT_FALSE(read_text(b));
}

TEST(Utf8, Validation) {
  EXPECT_TRUE(platform::text::is_valid_utf8(Bytes{'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_FALSE(platform::text::is_valid_utf8(Bytes{0xC0, 0x80}));        // overlong
  EXPECT_FALSE(platform::text::is_valid_utf8(Bytes{0xED, 0xA0, 0x80}));  // surrogate
  EXPECT_FALSE(platform::text::is_valid_utf8(Bytes{0xF4, 0x90, 0x80, 0x80}));
  EXPECT_FALSE(platform::text::is_valid_utf8(Bytes{0xE2, 0x82}));
}

}  // namespace
}  // namespace v1::store::plain
