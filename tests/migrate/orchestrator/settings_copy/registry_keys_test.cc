#include <gtest/gtest.h>

#include "migrate/orchestrator/settings_copy/reference_graph.h"
#include "migrate/orchestrator/settings_copy/registry_keys.h"

namespace {

using namespace migrate::orchestrator::settings_copy;
using Json = platform::json::Json;

model::ReportItem item(std::optional<ObjectKey> key, model::Severity s, uint8_t disposition = 0) {
  model::ReportItem i;
  i.severity = s;
  i.disposition = disposition;
  i.object = key ? model::ReportObject::named(key->name, key->id)
                 : model::ReportObject::document(model::Collection::Email, 1);
  return i;
}

TEST(RegistryKeys, ReportIgnoredUnreadableFollowsTheCategories) {
  std::vector<model::ReportItem> items;
  report_ignored_unreadable({ObjectKey{"x:SpamTag", 3}, std::nullopt, ObjectKey{"Account", 4}},
                            model::Category(model::Category::Principals).bit(), items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].object, model::ReportObject::named("Account", 4));
  EXPECT_EQ(items[0].message,
            "unreadable in the v0.16 store and also ignored by v0.16.27; not migrated, recreate it in v1 if needed");
  EXPECT_EQ(items[0].disposition, 2);
  EXPECT_EQ(items[0].severity, model::Severity::Warning);
  EXPECT_EQ(items[0].category, model::ReportCategory::Skipped);

  // Kinds the category table does not list are settings: excluding settings
  // reports none of them, selecting it reports them with their ids.
  std::vector<model::ReportItem> none;
  report_ignored_unreadable({ObjectKey{"SpamTag", 1}, ObjectKey{"x:Tracer", std::nullopt}},
                            model::Category::ALL & ~model::Category(model::Category::Settings).bit(), none);
  EXPECT_TRUE(none.empty());
  std::vector<model::ReportItem> settings;
  report_ignored_unreadable({ObjectKey{"SpamTag", 1}, ObjectKey{"x:Tracer", std::nullopt}},
                            model::Category(model::Category::Settings).bit(), settings);
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[1].object, model::ReportObject::named("x:Tracer", std::nullopt));
}

TEST(RegistryKeys, CategorySelectionAndRenaming) {
  const model::CategorySet principals = model::Category(model::Category::Principals).bit();
  KeySet keys = {{"x:Domain", 1}, {"Account", 2}, {"SpamTag", 3}, {"x:Task", 4}};
  EXPECT_EQ(select_keys_by_category(keys, principals), (KeySet{{"x:Domain", 1}, {"Account", 2}}));
  EXPECT_TRUE(select_keys_by_category(keys, 0).empty());

  // The table's entry wins over the target name; the new name decides.
  const std::unordered_map<std::string, std::string> table = {{"Principal", "x:Account"}};
  auto target_name = [](std::string_view n) { return "x:" + std::string(n); };
  std::string name = "Principal";
  EXPECT_TRUE(rename_and_select(name, table, target_name, principals));
  EXPECT_EQ(name, "x:Account");
  name = "SpamTag";
  EXPECT_FALSE(rename_and_select(name, table, target_name, principals));
  EXPECT_EQ(name, "x:SpamTag");
}

TEST(RegistryKeys, ItemFilters) {
  const ObjectKey a{"Domain", 1}, b{"Domain", 2};
  std::vector<model::ReportItem> items = {item(a, model::Severity::Error), item(b, model::Severity::Error, 1),
                                          item(std::nullopt, model::Severity::Error)};
  std::vector<model::ReportItem> kept;
  drop_items_of_keys(items, KeySet{a}, kept);
  EXPECT_EQ(kept.size(), 2u);
  std::vector<model::ReportItem> all;
  drop_items_of_keys(items, KeySet{}, all);
  EXPECT_EQ(all.size(), 3u);

  EXPECT_TRUE(keep_items_of_kept_keys(items, KeySet{}, KeySet{}).empty());
  auto k = keep_items_of_kept_keys(items, KeySet{a, b}, KeySet{b});
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[1].object, model::ReportObject::document(model::Collection::Email, 1));

  KeySet errors;
  collect_error_keys(items, errors);
  EXPECT_EQ(errors, (KeySet{a, b}));
  EXPECT_EQ(collect_disposition_zero_keys(items), KeySet{a});
}

TEST(RegistryKeys, AccountIdsAndSorting) {
  KeySet keys = {{"Account", 4}, {"Account", uint64_t{1} << 32}, {"Domain", 5}, {"Account", std::nullopt}};
  EXPECT_EQ(account_ids_of_keys(keys, "Account"), (std::unordered_set<uint32_t>{4}));

  std::vector<ObjectKey> list = {{"DomainX", 1}, {"Domain", 2}, {"Domain", std::nullopt}, {"Domain", 1}, {"A", 9}};
  std::vector<const ObjectKey*> refs;
  for (const auto& k : list) refs.push_back(&k);
  sort_keys(refs);
  std::vector<ObjectKey> sorted;
  for (auto* k : refs) sorted.push_back(*k);
  EXPECT_EQ(sorted, (std::vector<ObjectKey>{{"A", 9}, {"Domain", std::nullopt}, {"Domain", 1}, {"Domain", 2},
                                            {"DomainX", 1}}));
}

TEST(RegistryKeys, ListsAndMaps) {
  std::vector<ObjectEntry> entries = {{{"D", 1}, Json(1)}, {{"D", 2}, Json(2)}, {{"D", 1}, Json(3)}};
  EXPECT_EQ(key_map_of_list(entries).at(ObjectKey{"D", 1}), Json(3));
  EXPECT_EQ(keys_absent_from_both(entries, KeySet{}, {}).size(), 3u);
  EXPECT_EQ(keys_absent_from_both(entries, KeySet{{"D", 2}}, {ObjectKey{"D", 1}}).size(), 0u);
  EXPECT_EQ(entries_of_selected_keys(entries, KeySet{{"D", 1}}, {ObjectKey{"x", 1}}, KeySet{}).size(), 2u);
  EXPECT_EQ(entries_of_selected_keys(entries, KeySet{{"D", 1}}, {}, KeySet{}).size(), 0u);
  EXPECT_EQ(remove_keys_in_set({ObjectKey{"D", 1}, ObjectKey{"D", 2}}, KeySet{{"D", 1}}),
            (std::vector<ObjectKey>{{"D", 2}}));
  auto [hit, rest] = split_records_by_key({{{"D", 1}, 0, {}}, {{"D", 2}, 1, {}}, {{"D", 3}, 0, {}}},
                                          KeySet{{"D", 1}, {"D", 2}});
  EXPECT_EQ(hit.size(), 1u);
  EXPECT_EQ(rest.size(), 2u);
  auto merged = conversion_error_to_account_error<int>(
      std::expected<int, migrate::orchestrator::SettingsConversionError>(
          std::unexpected(migrate::orchestrator::SettingsConversionError::failed("bad rule"))));
  ASSERT_FALSE(merged.has_value());
  EXPECT_EQ(merged.error().to_string(), "account error: settings conversion failed: bad rule");
}

TEST(ReferenceGraph, ClosureFollowsReferencesOnceInListOrder) {
  // Objects refer through a JSON array "refs" of [name, id] pairs.
  ReferencesOf refs = [](const ObjectKey&, const Json& v) {
    std::vector<ObjectKey> out;
    for (const auto& r : v["refs"]) out.push_back(ObjectKey{r[0].get<std::string>(), r[1].get<uint64_t>()});
    return out;
  };
  auto entry = [](std::string name, uint64_t id, Json r) {
    return ObjectEntry{{std::move(name), id}, Json{{"refs", std::move(r)}}};
  };
  std::vector<ObjectEntry> objects = {
      entry("Domain", 1, Json::array()),
      entry("Account", 2, Json::array({Json::array({"Domain", 1})})),
      entry("A", 3, Json::array({Json::array({"B", 4})})),
      entry("B", 4, Json::array({Json::array({"A", 3})})),
      entry("Unused", 5, Json::array()),
  };
  auto graph = reference_graph(objects, refs);
  std::vector<ObjectEntry> tasks = {entry("Task", 9, Json::array({Json::array({"Account", 2}), Json::array({"A", 3})})),
                                    entry("Task", 10, Json::array({Json::array({"Account", 2}),
                                                                   Json::array({"Gone", 1})}))};
  auto closure = referenced_closure(graph, refs, tasks);
  std::vector<ObjectKey> keys;
  for (const auto& e : closure) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<ObjectKey>{{"Domain", 1}, {"Account", 2}, {"A", 3}, {"B", 4}}));
}

TEST(RegistryKeys, CollectRestoredKeepsTheStepsOrder) {
  std::vector<ObjectEntry> yielded = {{{"Domain", 2}, Json(2)}, {{"Domain", 1}, Json(1)}, {{"Domain", 2}, Json(3)}};
  std::size_t next = 0;
  auto restored = collect_restored([&]() -> std::optional<ObjectEntry> {
    if (next == yielded.size()) return std::nullopt;
    return yielded[next++];
  });
  ASSERT_EQ(restored.size(), 3u);
  for (std::size_t i = 0; i < yielded.size(); ++i) {
    EXPECT_EQ(restored[i].key, yielded[i].key);
    EXPECT_EQ(restored[i].value, yielded[i].value);
  }
  EXPECT_TRUE(collect_restored([] { return std::optional<ObjectEntry>{}; }).empty());
}

}  // namespace
