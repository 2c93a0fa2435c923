#include "migrate/orchestrator/verify/context.h"

#include <algorithm>

#include "migrate/orchestrator/report_row.h"

namespace migrate::orchestrator::verify {

uint32_t VerifyShared::page_size() const {
  return static_cast<uint32_t>(std::clamp<uint64_t>(settings.run.batch_ops, 1, UINT32_MAX));
}

std::expected<void, RunError> record_verify_rows(const VerifyShared& shared, std::optional<uint32_t> account,
                                                 std::vector<model::ReportItem> items, std::stop_token st) {
  if (items.empty()) return {};
  std::vector<state::ReportRow> rows;
  rows.reserve(items.size());
  for (auto& item : items) rows.push_back(report_row_from_item(std::move(item), shared.run_id, account));
  auto inserted = shared.state->insert_reports(std::move(rows)).await_reply(st);
  if (!inserted) return std::unexpected(RunError::state(std::move(inserted.error())));
  return {};
}

}  // namespace migrate::orchestrator::verify
