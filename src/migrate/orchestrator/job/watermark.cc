#include "migrate/orchestrator/job/watermark.h"

#include <optional>

namespace migrate::orchestrator::job {

void mark_done(Ledger& ledger, uint64_t last_id) {
  for (auto& e : ledger) {
    if (e.last_id == last_id && !e.done) {
      e.done = true;
      return;
    }
  }
}

std::expected<void, RunError> advance_watermark(AccountJob& job, model::Collection c, Ledger& ledger,
                                                std::stop_token st) {
  std::optional<uint64_t> reached;
  while (!ledger.empty() && ledger.front().done) {
    reached = ledger.front().last_id;
    ledger.pop_front();
  }
  if (!reached) return {};
  const uint8_t code = static_cast<uint8_t>(c);
  if (const JobCursor* held = find_cursor(job, code, state::CursorMode::Full); held && held->last_id >= *reached)
    return {};
  return save_collection_checkpoint(job, code, state::CursorMode::Full, *reached, st);
}

}  // namespace migrate::orchestrator::job
