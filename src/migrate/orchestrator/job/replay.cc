#include <algorithm>

#include <fmt/format.h>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/account_job_shaping.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/fault/fault_point.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::job {
namespace {

struct ReplayedLog {
  model::LogKind kind;
  std::string_view name;
  model::Category category;
};

constexpr std::array<ReplayedLog, 13> kLogs = {{
    {model::LogKind::Email, "Email", model::Category::Mail},
    {model::LogKind::Thread, "Thread", model::Category::Mail},
    {model::LogKind::Calendar, "Calendar", model::Category::Calendars},
    {model::LogKind::AddressBook, "AddressBook", model::Category::Contacts},
    {model::LogKind::FileNode, "FileNode", model::Category::Files},
    {model::LogKind::Identity, "Identity", model::Category::Identities},
    {model::LogKind::EmailSubmission, "EmailSubmission", model::Category::Mail},
    {model::LogKind::SieveScript, "SieveScript", model::Category::Sieve},
    {model::LogKind::CalendarEventNotification, "CalendarEventNotification", model::Category::Calendars},
    {model::LogKind::VanishedEmail, "VanishedEmail", model::Category::Mail},
    {model::LogKind::VanishedCalendar, "VanishedCalendar", model::Category::Calendars},
    {model::LogKind::VanishedAddressBook, "VanishedAddressBook", model::Category::Contacts},
    {model::LogKind::VanishedFileNode, "VanishedFileNode", model::Category::Files},
}};

uint64_t row_size(const model::LogRow& row) {
  const auto& c = row.changes;
  return change_set_entry_size(c.inserted.size() + c.updated.size() + c.deleted.size() +
                               c.containers_inserted.size() + c.containers_updated.size() +
                               c.containers_deleted.size());
}

// Writes one page of rows in chunks; halves a chunk the target finds too
// large and reports a single row it still refuses.
std::expected<void, RunError> write_rows(AccountJob& job, const ReplayedLog& log, std::vector<model::LogRow> rows,
                                         std::stop_token st) {
  Context& ctx = *job.context;
  std::vector<std::vector<model::LogRow>> stack;
  while (!rows.empty()) {
    std::vector<uint64_t> sizes;
    for (const auto& r : rows) sizes.push_back(row_size(r));
    const std::size_t k = changelog_batch_len(sizes, ctx.settings.batch_ops, chunk_byte_limit(ctx));
    std::vector<model::LogRow> rest(rows.begin() + static_cast<std::ptrdiff_t>(k), rows.end());
    rows.resize(k);
    stack.push_back(std::move(rows));
    rows = std::move(rest);
    while (!stack.empty()) {
      auto chunk = std::move(stack.back());
      stack.pop_back();
      auto target = ctx.target;
      auto written = ctx.retry([&] { return target->apply_log_entries(job.account_id, log.kind, chunk); }, st);
      if (written) {
        ctx.add(stats::Counter::LogRows, chunk.size());
        continue;
      }
      if (written.error().error_class() != model::ErrorClass::BatchTooLarge)
        return std::unexpected(RunError::store(std::move(written.error())));
      if (chunk.size() >= 2) {
        const std::size_t half = chunk.size() / 2;
        std::vector<model::LogRow> second(chunk.begin() + static_cast<std::ptrdiff_t>(half), chunk.end());
        chunk.resize(half);
        stack.push_back(std::move(second));
        stack.push_back(std::move(chunk));
        continue;
      }
      model::ReportItem item;
      item.message = fmt::format("changelog row {}/{}: {}", log.name, chunk[0].change_id, written.error().message());
      item.explanation = model::Explanation::log_row(static_cast<uint8_t>(log.kind), chunk[0].change_id);
      item.category = model::ReportCategory::Skipped;
      item.severity = model::Severity::Error;
      if (auto r = ctx.record_reports({std::move(item)}, job.account_id, st); !r) return r;
    }
  }
  return {};
}

// A row the source read only in part (a vanished-pairs value that ends
// inside a group's first number) is copied with what it holds and reported,
// so that the bytes left over are not lost silently.
std::expected<void, RunError> report_cut_rows(AccountJob& job, const ReplayedLog& log,
                                              const std::vector<model::LogRow>& rows, std::stop_token st) {
  std::vector<model::ReportItem> items;
  for (const auto& row : rows) {
    if (row.unread_bytes == 0) continue;
    model::ReportItem item;
    item.message = fmt::format(
        "changelog row {}/{} of account {}: the stored value ends inside a group's first number; "
        "the {} pairs before it are copied, the last {} bytes are ignored",
        log.name, row.change_id, job.account_id, row.changes.deleted.size(), row.unread_bytes);
    item.explanation = state::Explanation::log_row(static_cast<uint8_t>(log.kind), row.change_id);
    item.category = state::ReportCategory::Truncated;
    item.severity = state::Severity::Warning;
    items.push_back(std::move(item));
  }
  if (items.empty()) return {};
  return job.context->record_reports(std::move(items), job.account_id, st);
}

std::expected<void, RunError> replay_log(AccountJob& job, const ReplayedLog& log, std::stop_token st) {
  Context& ctx = *job.context;
  const uint8_t code = static_cast<uint8_t>(log.kind);
  const uint64_t to = job.log_bounds[*log_slot(code)];
  uint64_t from = 0;
  if (const JobCursor* c = find_cursor(job, code, state::CursorMode::Log)) from = c->last_id;
  const uint32_t limit = static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, UINT32_MAX));
  auto source = ctx.source;
  while (from < to) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    ctx.rate_limiter->acquire(limit, st);
    auto rows = ctx.retry([&] { return source->read_log(job.account_id, log.kind, from, to, limit); }, st);
    if (!rows) return std::unexpected(RunError::store(std::move(rows.error())));
    if (rows->empty()) return save_collection_checkpoint(job, code, state::CursorMode::Log, to, st);
    const uint64_t last = rows->back().change_id;
    if (!(from < last && last <= to)) {
      return std::unexpected(RunError::store(model::Error(
          model::ErrorClass::Account,
          fmt::format("source changelog for {} returned change id {} outside ({}, {}]", log.name, last, from, to))));
    }
    if (auto r = report_cut_rows(job, log, *rows, st); !r) return r;
    if (auto r = write_rows(job, log, std::move(*rows), st); !r) return r;
    platform::fault::fault_point("log-rows-applied");
    if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Log, last, st); !r) return r;
    from = last;
  }
  return {};
}

}  // namespace

std::expected<void, RunError> replay_changelog(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  for (const auto& log : kLogs) {
    if (!ctx.settings.selected(log.category)) continue;
    if (auto r = replay_log(job, log, st); !r) return r;
  }
  if (auto r = apply_share_notifications(job, st); !r) return r;
  if (auto r = fix_counters(job, st); !r) return r;
  if (auto unchanged = ctx.source->check_sqlite_unchanged(); !unchanged)
    return std::unexpected(RunError::store(std::move(unchanged.error())));
  model::CategorySet synced = ctx.settings.categories & 0x1FE;
  if (job.prior && job.prior->checkpoint == job.checkpoint) synced |= job.prior->synced;
  state::AccountChange done{job.account_id,
                            state::AccountChange::Synced{synced, static_cast<int64_t>(job.checkpoint)}};
  if (auto r = await_state(ctx.state->set_account_phase(std::move(done)), st); !r) return r;
  TW_INFO("migrate::orchestrator::job", "account done", {"account_id", job.account_id},
          {"checkpoint", job.checkpoint});
  return {};
}

}  // namespace migrate::orchestrator::job
