#include "migrate/orchestrator/context.h"

#include <fmt/format.h>

#include <algorithm>

#include "migrate/orchestrator/report_row.h"
#include "migrate/orchestrator/state_call.h"

namespace migrate::orchestrator {

std::chrono::milliseconds write_limit(std::chrono::milliseconds write_timeout, uint64_t bytes) {
  const uint64_t per_size_secs = std::min<uint64_t>(bytes / 1'000'000, 1'000'000'000'000ull);
  return std::max(write_timeout, std::chrono::milliseconds(std::chrono::seconds(per_size_secs)));
}

model::Error write_timeout_error(std::chrono::milliseconds limit) {
  return model::Error(model::ErrorClass::Transient,
                      fmt::format("a target operation did not finish within {}.{:03} seconds: the target store is "
                                  "unresponsive or its connection pool is exhausted",
                                  limit.count() / 1000, limit.count() % 1000));
}

namespace {

// One helper thread per writer that can wait at once: every account job
// (one per write slot) runs up to --account-split e-mail writers and one
// writer for the other collections. Threads start only when needed.
std::size_t write_helper_threads(const RunSettings& s) {
  const uint64_t slots = std::clamp<uint64_t>(s.write_slots, 1, 1024);
  const uint64_t writers = std::clamp<uint64_t>(s.account_split, 1, 1024) + 1;
  return static_cast<std::size_t>(std::min<uint64_t>(slots * writers, 4096));
}

}  // namespace

Context::Context(RunSettings s, int64_t id, std::vector<int64_t> interrupted, Handles handles)
    : settings(std::move(s)),
      interrupted_runs(std::move(interrupted)),
      source(std::move(handles.source)),
      target(std::move(handles.target)),
      state(std::move(handles.state)),
      engine(std::move(handles.engine)),
      comparison(std::move(handles.comparison)),
      copies_blobs(handles.copies_blobs),
      shutdown(std::move(handles.shutdown)),
      steps(handles.steps ? std::move(handles.steps) : std::make_shared<PassSteps>()),
      blob_limits(blobs::BlobCopyLimits::create(settings.blob_concurrency)),
      write_slots(std::make_shared<rt::Semaphore>(
          static_cast<std::size_t>(std::clamp<uint64_t>(settings.write_slots, 1, 1u << 30)))),
      rate_limiter(std::make_shared<rate::RateLimiter>(settings.max_ops_per_sec, settings.retry.clock)),
      run_id(id),
      write_pool_(std::make_unique<WritePool>(write_helper_threads(settings))) {}

Context::~Context() = default;

void WriteAttempts::wait_for_abandoned(std::stop_token st) {
  auto attempt = abandoned_;
  if (!attempt) return;
  std::unique_lock lock(attempt->mutex);
  if (!attempt->cv.wait(lock, st, [&] { return attempt->ended; })) throw rt::Cancelled{};
  lock.unlock();
  abandoned_.reset();
}

std::expected<void, RunError> Context::record_reports(std::vector<model::ReportItem> items,
                                                      std::optional<uint32_t> account, std::stop_token st) {
  if (items.empty()) return {};
  std::vector<state::ReportRow> rows;
  rows.reserve(items.size());
  for (auto& item : items) rows.push_back(report_row_from_item(std::move(item), run_id, account));
  auto inserted = await_state(state->insert_reports(std::move(rows)), st);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  stats.add(stats::Counter::Issues, inserted->inserted);
  stats.add(stats::Counter::Errors, inserted->errors);
  return {};
}

std::expected<uint64_t, RunError> Context::count_failed_accounts(std::stop_token st) {
  auto counts = await_state(state->count_accounts_by_phase(), st);
  if (!counts) return std::unexpected(std::move(counts.error()));
  for (const auto& [phase, count] : *counts) {
    if (phase == state::AccountPhase::Error) return static_cast<uint64_t>(std::max<int64_t>(count, 0));
  }
  return 0;
}

}  // namespace migrate::orchestrator
