// The note that account data also lives in an external search store, which
// wiping an account or rolling back does not reach.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/target_types.h"

namespace migrate::orchestrator::account {

// With the kind name of the external search store ("ElasticSearch",
// "Meilisearch", "FoundationDB", "PostgreSQL", "MySQL"): one search index
// note "email, calendar and contact documents in the external {} search
// store" for `account_id`. Without one (an index kept in the data store
// itself): no note.
std::vector<model::SharedDeletion> search_store_note(std::optional<std::string_view> kind, uint32_t account_id);

}  // namespace migrate::orchestrator::account
