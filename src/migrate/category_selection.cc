#include "migrate/category_selection.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/text/ascii.h"

namespace migrate {

std::expected<model::CategorySet, std::string> answers_categories(const GlobalAnswers& globals) {
  const auto answer = globals.find("categories");
  if (answer == globals.end()) return model::Category::ALL;
  model::CategorySet set = 0;
  if (!answer->second.is_object()) return set;
  const auto include = answer->second.find("include");
  if (include == answer->second.end() || !include->is_array()) return set;
  for (const auto& element : *include) {
    if (!element.is_string()) continue;
    const auto& name = element.get_ref<const std::string&>();
    bool known = false;
    for (model::Category c : model::Category::all()) {
      if (platform::text::equal_ignoring_ascii_case(name, c.name())) {
        set = static_cast<model::CategorySet>(set | c.bit());
        known = true;
        break;
      }
    }
    // The name is quoted the way JSON writes a string, escapes included.
    if (!known) return std::unexpected(fmt::format("unknown category {} in {}", element.dump(), "answers.toml"));
  }
  return set;
}

std::expected<model::CategorySet, std::string> select_categories(model::CategorySet start, const cli::CategoryArgs& args) {
  model::CategorySet set = start;
  for (const auto& item : args.include) {
    auto c = model::Category::from_name(item);
    if (!c) return std::unexpected(c.error());
    set = static_cast<model::CategorySet>(set | c->bit());
  }
  for (const auto& item : args.exclude) {
    auto c = model::Category::from_name(item);
    if (!c) return std::unexpected(c.error());
    set = static_cast<model::CategorySet>(set & ~c->bit());
  }
  return set;
}

}  // namespace migrate
