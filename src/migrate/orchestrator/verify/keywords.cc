#include "migrate/orchestrator/verify/keywords.h"

#include <fmt/format.h>

#include <algorithm>


namespace migrate::orchestrator::verify {

std::vector<std::string> keyword_names(const model::ComparisonRules& rules, const std::vector<std::string>& keywords) {
  std::vector<std::string> names;
  names.reserve(keywords.size());
  for (const auto& text : keywords) {
    if (auto name = rules.keyword_name(text)) names.push_back(std::move(*name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

namespace {

constexpr std::size_t kDetailNames = 5;
constexpr std::size_t kDetailNameChars = 64;

// The first `chars` characters (code points) of a UTF-8 text, or all of it.
std::string keyword_prefix(const std::string& name, std::size_t chars, bool& cut) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (count == chars) {
      cut = true;
      return name.substr(0, i);
    }
    ++count;
  }
  cut = false;
  return name;
}

void append_names_lacking(const std::vector<std::string>& from, const std::vector<std::string>& other,
                          std::string& out) {
  std::size_t listed = 0;
  std::size_t rest = 0;
  for (const auto& name : from) {
    if (std::binary_search(other.begin(), other.end(), name)) continue;
    if (listed == kDetailNames) {
      ++rest;
      continue;
    }
    if (listed > 0) out += ", ";
    bool cut = false;
    out += '"';
    out += keyword_prefix(name, kDetailNameChars, cut);
    if (cut) out += "...";
    out += '"';
    ++listed;
  }
  if (listed == 0) out += "none";
  if (rest > 0) out += fmt::format(" and {} more", rest);
}

}  // namespace

void keyword_difference_detail(const model::ComparisonRules& rules, const std::vector<std::string>& source, const std::vector<std::string>& target,
                               std::string& out) {
  const auto source_names = keyword_names(rules, source);
  const auto target_names = keyword_names(rules, target);
  if (source_names == target_names) return;
  out += " (keywords only in the source: ";
  append_names_lacking(source_names, target_names, out);
  out += "; only in the target: ";
  append_names_lacking(target_names, source_names, out);
  out += ")";
}

}  // namespace migrate::orchestrator::verify
