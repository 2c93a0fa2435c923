#include "migrate/orchestrator/verify/change_log_reader.h"

#include <algorithm>

namespace migrate::orchestrator::verify::log {

std::expected<const model::LogRow*, RunError> ChangeLogReader::next(std::stop_token st) {
  if (!rows.empty()) return &rows.front();
  if (exhausted) return nullptr;
  const uint64_t after = from;
  const uint64_t bound = to;
  const auto limit = static_cast<uint32_t>(std::clamp<uint64_t>(page_limit, 1, UINT32_MAX));
  auto page = retry::with_retry(
      policy, [&] { return source->read_log(account_id, collection, after, bound, limit); }, st);
  if (!page) return std::unexpected(RunError::store(std::move(page.error())));
  if (page->empty() || page->back().change_id <= from) {
    exhausted = true;
    return nullptr;
  }
  from = page->back().change_id;
  for (auto& row : *page) rows.push_back(std::move(row));
  return &rows.front();
}

}  // namespace migrate::orchestrator::verify::log
