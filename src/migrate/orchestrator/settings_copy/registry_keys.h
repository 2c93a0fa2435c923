// The bookkeeping of the settings copy: keys of settings objects, sets and
// lists of them, and the rules by which report items and objects are
// filtered, merged and ordered.
//
// A key is a kind name (as the copy spells it, with or without the "x:"
// prefix) and an optional id; a singleton has none. Every operation takes
// its inputs by value or reads them, and none can fail.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/category.h"
#include "migrate/orchestrator/settings_conversion_error.h"
#include "model/error.h"
#include "model/report_item.h"
#include "platform/json/json.h"

namespace migrate::orchestrator::settings_copy {

struct ObjectKey {
  std::string name;
  std::optional<uint64_t> id;
  friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
};

struct ObjectKeyHash {
  std::size_t operator()(const ObjectKey& k) const noexcept;
};

using KeySet = std::unordered_set<ObjectKey, ObjectKeyHash>;

// A key with the value the copy keeps with it (a source object's JSON form).
struct ObjectEntry {
  ObjectKey key;
  platform::json::Json value;
};

// A key with the copy's per-object record.
struct ObjectRecord {
  ObjectKey key;
  uint8_t flag = 0;
  platform::json::Json record;
};

// The key a report item names as a registry object, if any.
std::optional<ObjectKey> item_key(const model::ReportItem& item);

// Categories below are those of model::Category::of_registry_object.

// One warning item (skipped, disposition 2) per present key whose category
// is selected.
void report_ignored_unreadable(const std::vector<std::optional<ObjectKey>>& keys, model::CategorySet selected,
                               std::vector<model::ReportItem>& items);
void drop_items_of_keys(std::vector<model::ReportItem> items, const KeySet& keys, std::vector<model::ReportItem>& out);
std::vector<model::ReportItem> keep_items_of_kept_keys(std::vector<model::ReportItem> items, const KeySet& a,
                                                       const KeySet& b);
void collect_error_keys(const std::vector<model::ReportItem>& items, KeySet& keys);
KeySet collect_disposition_zero_keys(const std::vector<model::ReportItem>& items);

template <class T>
std::expected<T, model::Error> conversion_error_to_account_error(std::expected<T, SettingsConversionError> result) {
  if (result) return std::move(*result);
  return std::unexpected(model::Error(model::ErrorClass::Account, result.error().to_string()));
}

// Renames `name` (the table's entry, else `target_name` of it) and answers
// whether the new name's category is selected.
bool rename_and_select(std::string& name, const std::unordered_map<std::string, std::string>& table,
                       const std::function<std::string(std::string_view)>& target_name, model::CategorySet selected);
KeySet select_keys_by_category(KeySet keys, model::CategorySet selected);
std::unordered_set<uint32_t> account_ids_of_keys(const KeySet& keys, std::string_view account_name);
std::vector<ObjectKey> remove_keys_in_set(std::vector<ObjectKey> list, const KeySet& keys);
std::vector<ObjectRecord> remove_keys_in_set(std::vector<ObjectRecord> list, const KeySet& keys);
void keys_of_set(const KeySet& keys, std::vector<ObjectKey>& out);
std::vector<ObjectEntry> append_list(std::vector<ObjectEntry> first, std::vector<ObjectEntry> second);
std::vector<ObjectKey> keys_of_two_lists(const std::vector<ObjectEntry>& first, const std::vector<ObjectEntry>& second);
KeySet key_set_of_list(const std::vector<ObjectEntry>& list);
std::unordered_map<ObjectKey, platform::json::Json, ObjectKeyHash> key_map_of_list(const std::vector<ObjectEntry>& list);
KeySet common_keys(const KeySet& a, const KeySet& b);
// Collects the entries the fallback step of the forward-state restore
// yields, in order: `next` answers one entry (a key with the value the
// forward run recorded for it) per call, and nothing once it has no more.
std::vector<ObjectEntry> collect_restored(const std::function<std::optional<ObjectEntry>()>& next);
std::vector<ObjectKey> keys_absent_from_both(const std::vector<ObjectEntry>& list, const KeySet& r,
                                             const std::vector<ObjectKey>& q);
std::vector<ObjectEntry> entries_of_selected_keys(const std::vector<ObjectEntry>& list, const KeySet& a,
                                                  const std::vector<ObjectKey>& p, const KeySet& c);
// Records whose flag byte is 0 and whose key is in `keys`; all others.
std::pair<std::vector<ObjectRecord>, std::vector<ObjectRecord>> split_records_by_key(std::vector<ObjectRecord> records,
                                                                                     const KeySet& keys);
// By name (bytewise, a prefix first), then singletons first, then by id.
void sort_keys(std::vector<const ObjectKey*>& keys);

}  // namespace migrate::orchestrator::settings_copy
