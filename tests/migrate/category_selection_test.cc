#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "migrate/category_selection.h"

namespace migrate {
namespace {

constexpr const char* kKnown =
    "settings,principals,mail,calendars,contacts,files,sieve,identities,push_subscriptions,spam_samples,reports,"
    "archive,spam_model,queue,tasks,telemetry";

GlobalAnswers with_categories(nlohmann::json answer) {
  GlobalAnswers g;
  g.emplace("categories", std::move(answer));
  return g;
}

TEST(AnswersCategories, RecordedSelection) {
  EXPECT_EQ(*answers_categories({}), 0xFFFF);
  EXPECT_EQ(*answers_categories(with_categories({{"include", {"mail", "Queue", 3}}})),
            model::Category(model::Category::Mail).bit() | model::Category(model::Category::Queue).bit());
  EXPECT_EQ(*answers_categories(with_categories(nlohmann::json::object())), 0);
  EXPECT_EQ(*answers_categories(with_categories({{"include", "mail"}})), 0);
}

TEST(AnswersCategories, UnknownNameFails) {
  auto r = answers_categories(with_categories({{"include", {"queues"}}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "unknown category \"queues\" in answers.toml");
  r = answers_categories(with_categories({{"include", {" mail"}}}));  // no trimming here
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "unknown category \" mail\" in answers.toml");
}

TEST(SelectCategories, IncludeThenExclude) {
  const model::CategorySet mail = model::Category(model::Category::Mail).bit();
  const model::CategorySet calendars = model::Category(model::Category::Calendars).bit();
  EXPECT_EQ(*select_categories(0, cli::CategoryArgs{{" Mail\t"}, {}}), mail);
  EXPECT_EQ(*select_categories(0, cli::CategoryArgs{{"mail", " calendars"}, {}}), mail | calendars);
  EXPECT_EQ(*select_categories(0, cli::CategoryArgs{{"mail"}, {"mail"}}), 0);
  EXPECT_EQ(*select_categories(0xFFFF, cli::CategoryArgs{{}, {"MAIL"}}), 0xFFFF & ~mail);
  auto r = select_categories(0, cli::CategoryArgs{{"mail", "bogus"}, {}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::string("unknown category bogus (known: ") + kKnown + ")");
}

}  // namespace
}  // namespace migrate
