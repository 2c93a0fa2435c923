#include "migrate/settings_conversion/stock_spam_tags.h"

#include <gtest/gtest.h>

#include "migrate/mapping_engine.h"

namespace {

using platform::json::Json;

const migrate::settings_conversion::SettingsContext& builtin_context() {
  static const migrate::settings_conversion::SettingsContext context = [] {
    auto engine = migrate::load_builtin_mapping_engine();
    EXPECT_TRUE(engine);
    return migrate::settings_conversion::SettingsContext::new_forward(*engine, {}, {});
  }();
  return context;
}

std::vector<std::string> tag_names(const std::vector<model::RegistryObject>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(o.body.at("tag").get<std::string>());
  return out;
}

TEST(StockSpamTags, EveryStockTagTheSettingsLackIsAdded) {
  const auto& context = builtin_context();
  const auto& added = context.engine->forward_rules().spam_tags.added;
  ASSERT_FALSE(added.empty());
  const auto all = migrate::settings_conversion::missing_stock_spam_tags(context, {});
  ASSERT_EQ(all.size(), added.size());
  EXPECT_EQ(all[0].kind, "x:SpamTag");
  EXPECT_EQ(all[0].id, migrate::settings_conversion::stock_tag_id(added[0].first));
  EXPECT_EQ(all[0].body, (Json{{"@type", "Score"}, {"score", added[0].second}, {"tag", added[0].first}}));

  // A tag under its old stock name counts as the new one; an existing tag is
  // never returned again.
  const std::vector<model::RegistryObject> source = {
      {"SpamTag", 7, {{"@type", "Score"}, {"score", 9.0}, {"tag", "DISPOSABLE_REPLYTO"}}},
      {"SpamTag", 8, {{"@type", "Score"}, {"score", 9.0}, {"tag", added[0].first}}},
  };
  const auto names = tag_names(migrate::settings_conversion::missing_stock_spam_tags(context, source));
  EXPECT_EQ(names.size(), added.size() - 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "DISPOSABLE_REPLY_TO"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), added[0].first), 0);
}

TEST(StockSpamTags, TakenIdsMoveUpAndARollbackAddsNothing) {
  const auto& context = builtin_context();
  const auto& added = context.engine->forward_rules().spam_tags.added;
  const uint64_t first = migrate::settings_conversion::stock_tag_id(added[0].first);
  const std::vector<model::RegistryObject> source = {{"x:SpamTag", first, {{"tag", "CUSTOM"}}},
                                                     {"x:SpamTag", first + 1, Json("not an object")}};
  const auto tags = migrate::settings_conversion::missing_stock_spam_tags(context, source);
  ASSERT_FALSE(tags.empty());
  EXPECT_EQ(tags[0].id, first + 2);

  // The FNV-1a hash of the name, masked to 62 bits.
  EXPECT_EQ(migrate::settings_conversion::stock_tag_id(""), 0xcbf29ce484222325ULL & 0x3fffffffffffffffULL);
  EXPECT_EQ(migrate::settings_conversion::stock_tag_id("a"), 0xaf63dc4c8601ec8cULL & 0x3fffffffffffffffULL);

  auto reverse = context;
  reverse.reverse = true;
  EXPECT_TRUE(migrate::settings_conversion::missing_stock_spam_tags(reverse, source).empty());
}

}  // namespace
