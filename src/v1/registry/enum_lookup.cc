// Name-to-number lookups of the schema's enumerations in constant time: one
// hash table per enumeration, built together on first use (thread-safe
// static initialisation) over the constant name texts.
#include <string_view>
#include <unordered_map>

#include "v1/registry/descriptor.h"

namespace v1::registry::desc {

namespace {

using Names = std::unordered_map<std::string_view, std::uint16_t>;

const std::unordered_map<const EnumDesc*, Names>& tables() {
  static const auto all = [] {
    std::unordered_map<const EnumDesc*, Names> out;
    for (const EnumDesc* e : all_enums()) {
      Names& names = out[e];
      names.reserve(e->values.size());
      for (std::size_t i = 0; i < e->values.size(); ++i)
        if (!e->values[i].empty()) names.emplace(e->values[i], static_cast<std::uint16_t>(i));
    }
    return out;
  }();
  return all;
}

}  // namespace

int find_enum_value(const EnumDesc& e, std::string_view name) {
  const auto& all = tables();
  const auto table = all.find(&e);
  if (table == all.end()) return e.find(name);  // an enumeration from outside the schema
  const auto it = table->second.find(name);
  return it == table->second.end() ? -1 : it->second;
}

}  // namespace v1::registry::desc
