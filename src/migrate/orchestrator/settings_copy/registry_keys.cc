#include "migrate/orchestrator/settings_copy/registry_keys.h"

#include <algorithm>

namespace migrate::orchestrator::settings_copy {

namespace {

bool selected_category(std::string_view name, model::CategorySet selected) {
  return (selected & model::Category::of_registry_object(name).bit()) != 0;
}

}  // namespace

std::size_t ObjectKeyHash::operator()(const ObjectKey& k) const noexcept {
  const std::size_t h = std::hash<std::string>()(k.name);
  return k.id ? h ^ (std::hash<uint64_t>()(*k.id) * 0x9e3779b97f4a7c15ull) : h ^ 0x51ed2701u;
}

std::optional<ObjectKey> item_key(const model::ReportItem& item) {
  const auto* named = item.object.as_named();
  if (named == nullptr) return std::nullopt;
  return ObjectKey{named->name, named->id};
}

void report_ignored_unreadable(const std::vector<std::optional<ObjectKey>>& keys, model::CategorySet selected,
                               std::vector<model::ReportItem>& items) {
  for (const auto& key : keys) {
    if (!key || !selected_category(key->name, selected)) continue;
    model::ReportItem item;
    item.message =
        "unreadable in the v0.16 store and also ignored by v0.16.27; not migrated, recreate it in v1 if needed";
    item.severity = model::Severity::Warning;
    item.category = model::ReportCategory::Skipped;
    item.disposition = 2;
    item.object = model::ReportObject::named(key->name, key->id);
    items.push_back(std::move(item));
  }
}

void drop_items_of_keys(std::vector<model::ReportItem> items, const KeySet& keys, std::vector<model::ReportItem>& out) {
  for (auto& item : items) {
    auto key = item_key(item);
    if (key && keys.contains(*key)) continue;
    out.push_back(std::move(item));
  }
}

std::vector<model::ReportItem> keep_items_of_kept_keys(std::vector<model::ReportItem> items, const KeySet& a,
                                                       const KeySet& b) {
  std::vector<model::ReportItem> out;
  if (a.empty()) return out;
  for (auto& item : items) {
    auto key = item_key(item);
    if (!key || (a.contains(*key) && !b.contains(*key))) out.push_back(std::move(item));
  }
  return out;
}

void collect_error_keys(const std::vector<model::ReportItem>& items, KeySet& keys) {
  for (const auto& item : items) {
    auto key = item_key(item);
    if (key && item.severity == model::Severity::Error) keys.insert(std::move(*key));
  }
}

KeySet collect_disposition_zero_keys(const std::vector<model::ReportItem>& items) {
  KeySet out;
  for (const auto& item : items) {
    auto key = item_key(item);
    if (key && item.severity == model::Severity::Error && item.disposition == 0) out.insert(std::move(*key));
  }
  return out;
}

bool rename_and_select(std::string& name, const std::unordered_map<std::string, std::string>& table,
                       const std::function<std::string(std::string_view)>& target_name, model::CategorySet selected) {
  auto it = table.find(name);
  name = it != table.end() ? it->second : target_name(name);
  return selected_category(name, selected);
}

KeySet select_keys_by_category(KeySet keys, model::CategorySet selected) {
  KeySet out;
  for (const auto& key : keys) {
    if (selected_category(key.name, selected)) out.insert(key);
  }
  return out;
}

std::unordered_set<uint32_t> account_ids_of_keys(const KeySet& keys, std::string_view account_name) {
  std::unordered_set<uint32_t> out;
  for (const auto& key : keys) {
    if (key.name == account_name && key.id && *key.id <= UINT32_MAX) out.insert(static_cast<uint32_t>(*key.id));
  }
  return out;
}

std::vector<ObjectKey> remove_keys_in_set(std::vector<ObjectKey> list, const KeySet& keys) {
  if (keys.empty()) return list;
  std::erase_if(list, [&](const ObjectKey& k) { return keys.contains(k); });
  return list;
}

std::vector<ObjectRecord> remove_keys_in_set(std::vector<ObjectRecord> list, const KeySet& keys) {
  if (keys.empty()) return list;
  std::erase_if(list, [&](const ObjectRecord& r) { return keys.contains(r.key); });
  return list;
}

void keys_of_set(const KeySet& keys, std::vector<ObjectKey>& out) { out.insert(out.end(), keys.begin(), keys.end()); }

std::vector<ObjectEntry> append_list(std::vector<ObjectEntry> first, std::vector<ObjectEntry> second) {
  first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return first;
}

std::vector<ObjectKey> keys_of_two_lists(const std::vector<ObjectEntry>& first, const std::vector<ObjectEntry>& second) {
  std::vector<ObjectKey> out;
  for (const auto& e : first) out.push_back(e.key);
  for (const auto& e : second) out.push_back(e.key);
  return out;
}

KeySet key_set_of_list(const std::vector<ObjectEntry>& list) {
  KeySet out;
  for (const auto& e : list) out.insert(e.key);
  return out;
}

std::unordered_map<ObjectKey, platform::json::Json, ObjectKeyHash> key_map_of_list(const std::vector<ObjectEntry>& list) {
  std::unordered_map<ObjectKey, platform::json::Json, ObjectKeyHash> out;
  for (const auto& e : list) out.insert_or_assign(e.key, e.value);
  return out;
}

KeySet common_keys(const KeySet& a, const KeySet& b) {
  KeySet out;
  for (const auto& k : a)
    if (b.contains(k)) out.insert(k);
  return out;
}

std::vector<ObjectEntry> collect_restored(const std::function<std::optional<ObjectEntry>()>& next) {
  std::vector<ObjectEntry> out;
  while (auto entry = next()) out.push_back(std::move(*entry));
  return out;
}

std::vector<ObjectKey> keys_absent_from_both(const std::vector<ObjectEntry>& list, const KeySet& r,
                                             const std::vector<ObjectKey>& q) {
  std::vector<ObjectKey> out;
  for (const auto& e : list) {
    if (r.contains(e.key) || std::find(q.begin(), q.end(), e.key) != q.end()) continue;
    out.push_back(e.key);
  }
  return out;
}

std::vector<ObjectEntry> entries_of_selected_keys(const std::vector<ObjectEntry>& list, const KeySet& a,
                                                  const std::vector<ObjectKey>& p, const KeySet& c) {
  std::vector<ObjectEntry> out;
  if (a.empty()) return out;
  for (const auto& e : list) {
    if (!a.contains(e.key)) continue;
    if (p.empty() && !c.contains(e.key)) continue;
    out.push_back(e);
  }
  return out;
}

std::pair<std::vector<ObjectRecord>, std::vector<ObjectRecord>> split_records_by_key(std::vector<ObjectRecord> records,
                                                                                     const KeySet& keys) {
  std::pair<std::vector<ObjectRecord>, std::vector<ObjectRecord>> out;
  for (auto& r : records) {
    if (r.flag == 0 && keys.contains(r.key)) {
      out.first.push_back(std::move(r));
    } else {
      out.second.push_back(std::move(r));
    }
  }
  return out;
}

void sort_keys(std::vector<const ObjectKey*>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const ObjectKey* a, const ObjectKey* b) {
    if (a->name != b->name) return a->name < b->name;
    if (a->id.has_value() != b->id.has_value()) return !a->id.has_value();
    return a->id.value_or(0) < b->id.value_or(0);
  });
}

}  // namespace migrate::orchestrator::settings_copy
