#include "v1/types/keyword.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace v1::types {
namespace {

using support::hex;

TEST(Keyword, GeneralParsing) {
  struct Case {
    std::string text;
    uint8_t tag;
    std::string written;
  } cases[] = {
      {"$Flagged", 3, "$flagged"},
      {"\\Flagged", 3, "$flagged"},
      {"Flagged", 0, "flagged"},
      {"\\Answered", 4, "$answered"},
      {"$SEEN", 1, "$seen"},
      {"$MDNSent", 12, "$mdnsent"},
      {"$hasnoattachment", 18, "$hasnoattachment"},
      {"$hasnoattachments", 0, "$hasnoattachments"},
      {"$Seen2", 0, "$seen2"},
      {"$", 0, "$"},
      {"$se", 0, "$se"},
      {"\xC3\x84rger Now", 0, "\xC3\x84rger now"},
  };
  for (const auto& c : cases) {
    Keyword k = Keyword::parse(c.text);
    EXPECT_EQ(k.tag(), c.tag) << c.text;
    EXPECT_EQ(k.as_str(), c.written) << c.text;
  }
}

TEST(Keyword, LongTextsAreCutAfterTheCharacterThatCrossesTheLimit) {
  EXPECT_EQ(Keyword::parse(std::string(2000, 'A')).as_str(), std::string(1025, 'a'));
  EXPECT_EQ(Keyword::parse(std::string(1025, 'b')).as_str().size(), 1025u);
  std::string wide = std::string(1024, 'c') + "\xE2\x82\xAC" + std::string(10, 'd');
  EXPECT_EQ(Keyword::parse(wide).as_str().size(), 1027u);
}

TEST(Keyword, JmapKeys) {
  struct Case {
    std::string text;
    std::optional<std::string> written;
  } cases[] = {
      {"$Seen", "$seen"},
      {"\\seen", "$seen"},
      {"Work", "work"},
      {"WORK", "work"},
      {"$", "$"},
      {"\\Custom", std::nullopt},
      {"", std::nullopt},
      {std::string(256, 'a'), std::nullopt},
      {std::string(255, 'a'), std::string(255, 'a')},
      {"a b", std::nullopt},
      {"100%", std::nullopt},
      {"(x", std::nullopt},
      {"caf\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) {
    auto k = Keyword::from_jmap_key(c.text);
    ASSERT_EQ(k.has_value(), c.written.has_value()) << c.text;
    if (k) {
      EXPECT_EQ(k->as_str(), *c.written);
    }
  }
  EXPECT_EQ(Keyword::parse("a b").as_str(), "a b");
}

TEST(Keyword, ArchivedForm) {
  struct Case {
    Keyword keyword;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {Keyword::system(5), hex("05")},
      {Keyword::parse("work"), hex("00 77 6F 72 6B FF FF FF FF")},
      {Keyword::parse("exactly8"), hex("00 65 78 61 63 74 6C 79 38")},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(c.keyword.resolve_archived(out, 0, 0));
    EXPECT_EQ(out, c.bytes) << c.keyword.as_str();
    EXPECT_EQ(Keyword::read_archived(c.bytes, 0), c.keyword);
  }
  // A longer text lies elsewhere in the archive: here 16 bytes before the field.
  Keyword project = Keyword::parse("project-x");
  std::vector<uint8_t> archive = {'p', 'r', 'o', 'j', 'e', 'c', 't', '-', 'x'};
  archive.resize(16, 0);
  ASSERT_TRUE(project.resolve_archived(archive, 16, 0));
  EXPECT_EQ(std::vector<uint8_t>(archive.begin() + 16, archive.end()), hex("00 89000000 EFFFFFFF"));
  EXPECT_EQ(Keyword::read_archived(archive, 16), project);
  EXPECT_FALSE(Keyword::read_archived(hex("1E"), 0));
}

}  // namespace
}  // namespace v1::types
