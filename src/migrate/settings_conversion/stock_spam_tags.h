// The stock spam filter tags a forward final run adds: version 1 imports its
// stock spam rules only into a store without spam rules, so the migrated
// settings gain every stock tag they lack, with its stock score; tags that
// exist keep their scores.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "migrate/settings_conversion/settings_context.h"
#include "model/source_types.h"

namespace migrate::settings_conversion {

// The new "x:SpamTag" objects for the stock tags (the rule file's added
// tags, in its order) that no SpamTag of `source` holds, an old stock name
// counting as its new one. Each is {"@type":"Score","score":...,"tag":...}
// under the id of stock_tag_id, moved up past ids in use. None in a rollback.
std::vector<model::RegistryObject> missing_stock_spam_tags(const SettingsContext& context,
                                                           const std::vector<model::RegistryObject>& source);

// The 62-bit FNV-1a hash of the tag name: the first id a new stock tag tries.
uint64_t stock_tag_id(std::string_view name);

}  // namespace migrate::settings_conversion
