// The stored numbers of e-mail property, push setting and data type names
// that both versions share: a few fixed points of each table.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "generic/email/jmap_names.h"

namespace generic::email {
namespace {

TEST(JmapNames, FixedNumbers) {
  struct Case {
    std::string_view name;
    std::size_t number;
    std::string_view want;
  };
  const Case cases[] = {
      {"property", 0, "id"},
      {"property", 11, ""},
      {"property", 40, "preview"},
      {"property", 42, "privateMetadata"},
      {"push property", 7, "messageId"},
      {"push property", 18, "preview"},
      {"push property", 19, "hasAttachment"},
      {"push property", 25, "headers"},
      {"header form", 0, ""},
      {"header form", 6, ":asURLs"},
      {"urgency", 3, "high"},
      {"data type", 0, "Email"},
      {"data type", 15, "CalendarEventNotification"},
      {"data type", 22, "CalendarAlert"},
  };
  for (const Case& c : cases) {
    std::string_view got;
    if (c.name == "property") got = kEmailPropertyNames.at(c.number);
    if (c.name == "push property") got = kPushEmailPropertyNames.at(c.number);
    if (c.name == "header form") got = kPushHeaderForms.at(c.number);
    if (c.name == "urgency") got = kPushUrgencies.at(c.number);
    if (c.name == "data type") got = kDataTypeNames.at(c.number);
    EXPECT_EQ(got, c.want) << c.name << " " << c.number;
  }
  EXPECT_EQ(kEmailPropertyNames[kEmailPropertyCountV016 - 1], "preview");
  EXPECT_EQ(kPushEmailPropertyNames.size(), 26u);
  EXPECT_EQ(kDataTypeNames.size(), 23u);
}

}  // namespace
}  // namespace generic::email
