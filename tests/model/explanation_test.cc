#include "model/explanation.h"

#include <gtest/gtest.h>

namespace model {
namespace {

using K = Explanation::Kind;

TEST(Explanation, TextFormsRoundTrip) {
  struct Case {
    Explanation e;
    const char* text;
  };
  const Case cases[] = {
      {Explanation::simple(K::Missing), "missing"},
      {Explanation::with_text(K::DeadProperty, "getetag"), "deadProperty:getetag"},
      {Explanation::dead_attribute("xmlns", "DAV:"), "deadAttribute:xmlns=DAV:"},
      {Explanation::simple(K::DeadProperties), "deadProperties"},
      {Explanation::simple(K::DisplayName), "displayName"},
      {Explanation::with_number(K::TimeZone, 4294967295u), "timeZone:4294967295"},
      {Explanation::default_alert(3, "PT-15M:x"), "defaultAlert:3:PT-15M:x"},
      {Explanation::simple(K::MailboxRole), "mailboxRole"},
      {Explanation::with_text(K::Keyword, "$seen"), "keyword:$seen"},
      {Explanation::with_number(K::Keywords, 12), "keywords:12"},
      {Explanation::with_number(K::Mailboxes, 0), "mailboxes:0"},
      {Explanation::simple(K::ExtraHeaders), "extraHeaders"},
      {Explanation::simple(K::ReceivedAt), "receivedAt"},
      {Explanation::log_row(251, 18446744073709551615ull), "logRow:251:18446744073709551615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.to_text(), c.text);
    EXPECT_EQ(Explanation::parse(c.text), c.e) << c.text;
  }
}

TEST(Explanation, UnparsableTextsReadAsNone) {
  for (const char* text : {"keywords:x", "keywords", "keywords:", "12", "", ":12", "Missing", "missing:1",
                           "timeZone:4294967296", "logRow:256:1", "logRow:1", "deadAttribute:noequals",
                           "defaultAlert:x:y", "keywords:-1"}) {
    EXPECT_EQ(Explanation::parse(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace model
