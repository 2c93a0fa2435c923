#include "migrate/category/category.h"

#include <gtest/gtest.h>

namespace migrate {
namespace {

constexpr const char* kAll =
    "settings,principals,mail,calendars,contacts,files,sieve,identities,push_subscriptions,spam_samples,"
    "reports,archive,spam_model,queue,tasks,telemetry";

TEST(Category, NumbersNamesAndBits) {
  auto all = Category::all();
  for (std::size_t i = 0; i < Category::COUNT; ++i) {
    EXPECT_EQ(all[i].number(), i);
    EXPECT_EQ(all[i].bit(), 1u << i);
  }
  EXPECT_EQ(Category(Category::PushSubscriptions).name(), "push_subscriptions");
  EXPECT_EQ(Category(Category::Telemetry).number(), 15);
  EXPECT_EQ(Category::ALL, 0xFFFF);
}

TEST(Category, FromNameTrimsAndIgnoresAsciiCase) {
  struct Case {
    const char* text;
    Category expected;
  };
  const Case cases[] = {
      {"mail", Category::Mail},           {"Mail", Category::Mail},
      {"MAIL", Category::Mail},           {"  mail\t", Category::Mail},
      {"\xC2\xA0queue\xE3\x80\x80", Category::Queue},  // no-break space, ideographic space
      {"Spam_Model", Category::SpamModel},
  };
  for (const auto& c : cases) {
    auto got = Category::from_name(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
}

TEST(Category, FromNameRefusesUnknownNames) {
  // E2 80 followed by a space is no white space: malformed bytes are never
  // trimmed, and neither is the character after them.
  for (const char* text : {"", "bogus", "queues", "spam model", "\xE2\x80 mail", "mail\xE2\x80\x20"}) {
    auto got = Category::from_name(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error(), std::string("unknown category ") + text + " (known: " + kAll + ")");
  }
}

TEST(Category, JoinNames) {
  EXPECT_EQ(Category::join_names(0), "");
  EXPECT_EQ(Category::join_names(1u << 20), "");
  EXPECT_EQ(Category::join_names((1u << 0) | (1u << 2) | (1u << 13)), "settings,mail,queue");
  EXPECT_EQ(Category::join_names(Category(Category::Mail).bit() | Category(Category::Settings).bit()), "settings,mail");
  EXPECT_EQ(Category::join_names(Category(Category::Telemetry).bit()), "telemetry");
  EXPECT_EQ(Category::join_names(Category::ALL), kAll);
}

}  // namespace
}  // namespace migrate
