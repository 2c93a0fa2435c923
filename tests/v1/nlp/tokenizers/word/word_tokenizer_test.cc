#include "v1/nlp/tokenizers/word/word_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace v1::nlp::tokenizers::word {
namespace {

std::vector<std::string> words(std::string_view text, std::size_t limit = 127) {
  WordTokenizer t(text, limit);
  std::vector<std::string> out;
  while (auto tok = t.next()) out.emplace_back(tok->text());
  EXPECT_FALSE(t.next());  // stays exhausted
  return out;
}

using W = std::vector<std::string>;

TEST(WordTokenizer, EmptyAndSeparatorOnlyTexts) {
  for (std::string_view text : {"", "  ,.;- _'\u00A0\u2019"}) {
    WordTokenizer t(text, 127);
    EXPECT_FALSE(t.next());
    EXPECT_FALSE(t.next());
  }
}

TEST(WordTokenizer, OffsetsAndLowerCasing) {
  WordTokenizer t("Hello, World!", 127);
  auto a = t.next();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(), "hello");
  EXPECT_EQ(a->start, 0u);
  EXPECT_EQ(a->end, 5u);
  auto b = t.next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text(), "world");
  EXPECT_EQ(b->start, 7u);
  EXPECT_EQ(b->end, 12u);
  EXPECT_FALSE(t.next());

  WordTokenizer u("\u00FCber alles", 127);
  a = u.next();
  b = u.next();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->text(), "\u00FCber");
  EXPECT_EQ(a->end, 5u);  // bytes, not characters
  EXPECT_EQ(b->start, 6u);
  EXPECT_EQ(b->end, 11u);
}

TEST(WordTokenizer, SeparatorsAndWordCharacters) {
  EXPECT_EQ(words("foo_bar-baz's"), (W{"foo", "bar", "baz", "s"}));
  EXPECT_EQ(words("don\u2019t"), (W{"don", "t"}));
  EXPECT_EQ(words("C3PO"), (W{"c3po"}));
  EXPECT_EQ(words("x\u00B2"), (W{"x\u00B2"}));
  EXPECT_EQ(words("\u0661\u0662\u0663"), (W{"\u0661\u0662\u0663"}));
  EXPECT_EQ(words("cafe\u0301s"), (W{"cafe", "s"}));  // the combining acute separates
  EXPECT_EQ(words("a\u200Db\u00ADc\U0001F600d"), (W{"a", "b", "c", "d"}));
  EXPECT_EQ(words("\u05E9\u05B8\u05DC"), (W{"\u05E9\u05B8\u05DC"}));  // Hebrew point is Alphabetic
}

TEST(WordTokenizer, ViewsAndOwnedCopies) {
  WordTokenizer t("stra\u00DFe Stra\u00DFe \u039F\u0394\u039F\u03A3", 127);
  auto a = t.next();
  auto b = t.next();
  auto c = t.next();
  ASSERT_TRUE(a && b && c);
  EXPECT_FALSE(a->is_owned());
  EXPECT_EQ(a->text(), "stra\u00DFe");
  EXPECT_TRUE(b->is_owned());
  EXPECT_EQ(b->text(), "stra\u00DFe");
  EXPECT_EQ(c->text(), "\u03BF\u03B4\u03BF\u03C2");  // final sigma

  // A titlecase letter alone does not make a copy; with a capital the word is
  // lower-cased whole.
  WordTokenizer d("\u01C5abc \u01C5abC", 127);
  a = d.next();
  b = d.next();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->is_owned());
  EXPECT_EQ(a->text(), "\u01C5abc");
  EXPECT_EQ(b->text(), "\u01C6abc");

  WordTokenizer e("\u0130", 2);
  a = e.next();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(), "i\u0307");
  EXPECT_EQ(a->start, 0u);
  EXPECT_EQ(a->end, 2u);
}

TEST(WordTokenizer, LimitDropsWholeWords) {
  EXPECT_EQ(words("abcde abcdef xy", 5), (W{"abcde", "xy"}));
  std::string cjk42, cjk43;
  for (int i = 0; i < 42; ++i) cjk42 += "\u4E00";
  cjk43 = cjk42 + "\u4E00";
  EXPECT_EQ(words(cjk42, 127), (W{cjk42}));
  EXPECT_EQ(words(cjk43, 127), W{});
}

TEST(WordTokenizer, TextEndingInsideAWord) {
  WordTokenizer t("one two", 127);
  ASSERT_TRUE(t.next());
  auto b = t.next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->end, 7u);
  EXPECT_EQ(t.position(), 7u);
  EXPECT_FALSE(t.next());
}

}  // namespace
}  // namespace v1::nlp::tokenizers::word
