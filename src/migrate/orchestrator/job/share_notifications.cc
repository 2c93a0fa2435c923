#include <algorithm>

#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"

namespace migrate::orchestrator::job {
namespace {

constexpr uint8_t kShareLog = static_cast<uint8_t>(model::LogKind::ShareNotification);

// "None", or "Some(n)".
std::string debug_form(std::optional<uint64_t> v) { return v ? fmt::format("Some({})", *v) : "None"; }

RunError not_advanced(std::optional<uint64_t> past) {
  return RunError::store(model::Error(model::ErrorClass::Account,
                                      "source share notifications did not advance past " + debug_form(past)));
}

uint32_t page_size(const Context& ctx) {
  return static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, UINT32_MAX));
}

model::Result<std::vector<model::ShareNotificationRow>> read_rows(Context& ctx, uint32_t account,
                                                                  std::optional<uint64_t> after, std::stop_token st) {
  const uint32_t limit = page_size(ctx);
  ctx.rate_limiter->acquire(limit, st);
  auto source = ctx.source;
  return ctx.retry([&] { return source->share_notifications(account, after, limit); }, st);
}

}  // namespace

std::expected<void, RunError> apply_share_notifications(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  if (!ctx.settings.selected(model::Category::Principals)) return {};
  std::optional<uint64_t> checkpoint;
  if (const JobCursor* c = find_cursor(job, kShareLog, state::CursorMode::Share)) checkpoint = c->last_id;
  auto target = ctx.target;
  while (true) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    auto page = read_rows(ctx, job.account_id, checkpoint, st);
    if (!page) return std::unexpected(RunError::store(std::move(page.error())));
    if (page->empty()) break;
    const uint64_t first = page->front().change_id;
    const uint64_t last = page->back().change_id;
    if ((checkpoint && first <= *checkpoint) || last < first) return std::unexpected(not_advanced(checkpoint));
    auto written = ctx.retry([&] { return target->write_share_notifications(job.account_id, *page); }, st);
    if (!written) return std::unexpected(RunError::store(std::move(written.error())));
    ctx.add(stats::Counter::LogRows, page->size());
    if (auto r = save_collection_checkpoint(job, kShareLog, state::CursorMode::Share, last, st); !r) return r;
    checkpoint = last;
  }
  if (ctx.settings.mode == state::RunMode::Incremental) return {};
  return prune_share_notifications(job, st);
}

std::expected<void, RunError> prune_share_notifications(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  std::vector<uint64_t> keep;
  std::optional<uint64_t> cursor;
  while (true) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    auto page = read_rows(ctx, job.account_id, cursor, st);
    if (!page) return std::unexpected(RunError::store(std::move(page.error())));
    if (page->empty()) break;
    const uint64_t last = page->back().change_id;
    if (cursor && last <= *cursor) return std::unexpected(not_advanced(cursor));
    for (const auto& row : *page) keep.push_back(row.change_id);
    cursor = last;
  }
  std::sort(keep.begin(), keep.end());
  auto target = ctx.target;
  auto kept = ctx.retry([&] { return target->retain_share_notifications(job.account_id, keep); }, st);
  if (!kept) return std::unexpected(RunError::store(std::move(kept.error())));
  return {};
}

}  // namespace migrate::orchestrator::job
