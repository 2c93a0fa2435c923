#include "source_v1/comparison_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const model::ComparisonRules& rules() { return *source_v1::comparison_rules(); }

TEST(ComparisonRules, KeywordNamesAreCanonicalAndLeaveOutTheAttachmentFlags) {
  struct Case {
    const char* keyword;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"\\Seen", "$seen"},           {"$SEEN", "$seen"},         {"$seen", "$seen"},
      {"Work", "work"},              {"$hasattachment", std::nullopt}, {"$HasNoAttachment", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rules().keyword_name(c.keyword), c.name) << c.keyword;
}

TEST(ComparisonRules, CardsCompareAsParsed) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Example\r\nEND:VCARD\r\n";
  const std::string folded = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Ex\r\n ample\r\nEND:VCARD\r\n";
  const std::string other = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob Example\r\nEND:VCARD\r\n";
  EXPECT_TRUE(rules().vcard_texts_equal(card, card));
  EXPECT_TRUE(rules().vcard_texts_equal(card, folded));
  EXPECT_FALSE(rules().vcard_texts_equal(card, other));
  // Texts that are no cards compare byte for byte.
  EXPECT_TRUE(rules().vcard_texts_equal("not a card", "not a card"));
  EXPECT_FALSE(rules().vcard_texts_equal("not a card", card));
}

TEST(ComparisonRules, CalendarTextsCompareAsParsed) {
  const std::string event =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Team meeting\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const std::string folded =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Team me\r\n eting\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const std::string other =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Other\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  EXPECT_TRUE(rules().icalendar_texts_equal(event, folded));
  EXPECT_FALSE(rules().icalendar_texts_equal(event, other));
}

}  // namespace
