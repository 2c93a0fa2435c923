#include "migrate/orchestrator/search_store_note.h"

#include <fmt/format.h>

namespace migrate::orchestrator::account {

std::vector<model::SharedDeletion> search_store_note(std::optional<std::string_view> kind, uint32_t account_id) {
  if (!kind) return {};
  return {model::SharedDeletion{
      model::SharedDeletion::Kind::SearchIndex, account_id,
      fmt::format("email, calendar and contact documents in the external {} search store", *kind)}};
}

}  // namespace migrate::orchestrator::account
