#include "v016/registry/utils/http/header_map.h"

#include <algorithm>

namespace v016::registry::utils::http {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

void HeaderMap::set(std::string_view name, std::string value) {
  const std::string key = lower(name);
  std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
  entries_.emplace_back(key, std::move(value));
}

const std::string* HeaderMap::get(std::string_view name) const {
  const std::string key = lower(name);
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace v016::registry::utils::http
