// The keyword texts of a version 1 keyword set, in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/types/keyword_set.h"

namespace v1::types {
namespace {

std::vector<std::string> all_names(const KeywordSet& set) {
  std::vector<std::string> out;
  auto names = set.names();
  while (auto name = names.next()) out.push_back(*name);
  EXPECT_FALSE(names.next());  // the end stays the end
  return out;
}

TEST(KeywordSetNames, SystemBitsHighestFirstThenCustomTexts) {
  using Names = std::vector<std::string>;
  struct Case {
    KeywordSet set;
    Names want;
  };
  const std::vector<Case> cases{
      {{0, std::nullopt}, {}},
      {{(1u << 0) | (1u << 28), std::nullopt}, {"$unsubscribed", "$seen"}},
      {{0b1101, std::nullopt}, {"$answered", "$flagged", "$seen"}},
      {{1u << 31, std::nullopt}, {}},
      {{(1u << 29) | (1u << 30), Names{}}, {}},
      {{1u << 7, Names{"work", "home"}}, {"$junk", "work", "home"}},
      {{0, Names{"", std::string(300, 'k'), "MiXeD"}}, {"", std::string(300, 'k'), "MiXeD"}},
      {{0x1FFFFFFFu, std::nullopt},
       {"$unsubscribed", "$notify", "$new", "$muted", "$memo", "$maskedemail", "$mailflagbit2", "$mailflagbit1",
        "$mailflagbit0", "$istrusted", "$imported", "$hasnoattachment", "$hasmemo", "$hasattachment", "$followed",
        "$canunsubscribe", "$autosent", "$mdnsent", "$forwarded", "$deleted", "$notjunk", "$junk", "$phishing",
        "$important", "$recent", "$answered", "$flagged", "$draft", "$seen"}},
  };
  for (const Case& c : cases) EXPECT_EQ(all_names(c.set), c.want) << c.set.system;
}

}  // namespace
}  // namespace v1::types
