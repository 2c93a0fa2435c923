#include "migrate/settings_conversion/stock_spam_tags.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "migrate/settings_conversion/settings_names.h"

namespace migrate::settings_conversion {

namespace {

constexpr uint64_t kStockTagIdMask = 0x3fffffffffffffffULL;

}  // namespace

uint64_t stock_tag_id(std::string_view name) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash & kStockTagIdMask;
}

std::vector<model::RegistryObject> missing_stock_spam_tags(const SettingsContext& context,
                                                           const std::vector<model::RegistryObject>& source) {
  std::vector<model::RegistryObject> out;
  if (context.reverse) return out;
  const auto& tags = context.engine->forward_rules().spam_tags;
  std::unordered_set<uint64_t> used;
  std::unordered_set<std::string> present;
  for (const auto& object : source) {
    if (bare_kind_name(object.kind) != "SpamTag") continue;
    if (object.id) used.insert(*object.id);
    if (!object.body.is_object()) continue;
    const auto tag = object.body.find("tag");
    if (tag == object.body.end() || !tag->is_string()) continue;
    const auto& name = tag->get_ref<const std::string&>();
    const auto renamed = tags.renamed.find(name);
    present.insert(renamed != tags.renamed.end() ? renamed->second : name);
  }
  for (const auto& [name, score] : tags.added) {
    if (present.contains(name)) continue;
    uint64_t id = stock_tag_id(name);
    while (used.contains(id)) id = (id + 1) & kStockTagIdMask;
    used.insert(id);
    platform::json::Json value = platform::json::Json::object();
    value["@type"] = "Score";
    value["score"] = std::isfinite(score) ? platform::json::Json(score) : platform::json::Json(nullptr);
    value["tag"] = name;
    out.push_back({"x:SpamTag", id, std::move(value)});
  }
  return out;
}

}  // namespace migrate::settings_conversion
