#include "v1/registry/index/text_words.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

const Property kText(2);
const Property kName(36);

std::vector<std::string> words(std::string_view text) {
  IndexKeySet set;
  index_text_words(set, kText, text);
  std::vector<std::string> out;
  for (const auto& e : set) {
    EXPECT_EQ(e.kind, IndexEntry::Kind::Indexed);
    EXPECT_EQ(e.property, kText);
    EXPECT_EQ(e.value.kind(), IndexValue::Kind::Text);
    out.emplace_back(e.value.data());
  }
  std::sort(out.begin(), out.end());
  return out;
}

using W = std::vector<std::string>;

TEST(IndexTextWords, Splitting) {
  struct Case {
    const char* text;
    W words;
  } cases[] = {
      {"", {}},
      {" ,.-_@ ", {}},
      {"a b c", {}},
      {"Hello, World!", {"hello", "world"}},
      {"foo_bar-baz 42", {"42", "bar", "baz", "foo"}},
      {"x1", {"x1"}},
      {"\xC3\xA9", {"\xC3\xA9"}},                                  // é: one letter, two bytes
      {"Stra\xC3\x9F" "e", {"stra\xC3\x9F" "e"}},                  // Straße
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"}},  // ΟΔΟΣ -> οδος
      {"already lower", {"already", "lower"}},
      {"one one ONE", {"one"}},
      {"x\xC2\xB2y", {"x\xC2\xB2y"}},       // superscript two is numeric (No)
      {"ab\xC2\xA9" "cd", {"ab", "cd"}},    // the copyright sign separates
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.text), c.words) << c.text;
}

TEST(IndexTextWords, LowerCaseWordsAreBorrowedOthersOwned) {
  std::string text = "plain Mixed";
  IndexKeySet set;
  index_text_words(set, kName, text);
  ASSERT_EQ(set.size(), 2u);
  for (const auto& e : set) {
    if (e.value.data() == "plain") EXPECT_EQ(e.value.data().data(), text.data());
    else EXPECT_EQ(e.value.data(), "mixed");
  }
}

TEST(IndexTextWords, SameWordFromTwoFieldsIsOneEntry) {
  std::string name = "Alice";
  std::string description = "alice's desk";
  IndexKeySet set;
  index_text_words(set, kText, name);
  index_text_words(set, kText, description);
  EXPECT_EQ(set.size(), 2u);  // alice and desk; the single "s" is dropped
  EXPECT_TRUE(set.contains(IndexEntry::indexed(kText, IndexValue::text("alice"))));
  EXPECT_TRUE(set.contains(IndexEntry::indexed(kText, IndexValue::owned_text("desk"))));
}

}  // namespace
}  // namespace v1::registry
