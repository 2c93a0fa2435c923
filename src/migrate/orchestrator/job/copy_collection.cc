#include <algorithm>
#include <set>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/batch_writer.h"

namespace migrate::orchestrator::job {
namespace {

struct LogOf {
  model::LogKind kind;
  // The collection's ids are the log's container ids.
  bool containers;
};

LogOf log_of(model::Collection c) {
  using C = model::Collection;
  using K = model::LogKind;
  switch (c) {
    case C::Mailbox: return {K::Email, true};
    case C::Calendar: return {K::Calendar, true};
    case C::AddressBook: return {K::AddressBook, true};
    case C::CalendarEvent: return {K::Calendar, false};
    case C::ContactCard: return {K::AddressBook, false};
    case C::FileNode: return {K::FileNode, false};
    case C::Identity: return {K::Identity, false};
    case C::EmailSubmission: return {K::EmailSubmission, false};
    case C::SieveScript: return {K::SieveScript, false};
    case C::CalendarEventNotification: return {K::CalendarEventNotification, false};
    default: return {K::Email, false};
  }
}

}  // namespace

// Reads the ids the collection's change log inserted or updated after
// `from` and copies those objects again; the replay that closes the job
// applies the deletions. The source's change-log read gives no sign of a
// truncated log, so the copy always answers that the log covered `from`.
std::expected<bool, RunError> copy_collection(uint64_t from, AccountJob& job, model::Collection c,
                                              std::stop_token st) {
  Context& ctx = *job.context;
  const LogOf log = log_of(c);
  const auto slot = log_slot(static_cast<uint8_t>(log.kind));
  const uint64_t to = std::max(job.log_bounds[*slot], job.collection_bounds[static_cast<uint8_t>(c)]);
  const uint32_t limit = static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, UINT32_MAX));
  std::set<uint32_t> changed;
  auto source = ctx.source;
  uint64_t position = from;
  while (position < to) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    ctx.rate_limiter->acquire(limit, st);
    auto rows = ctx.retry([&] { return source->read_log(job.account_id, log.kind, position, to, limit); }, st);
    if (!rows) return std::unexpected(RunError::store(std::move(rows.error())));
    if (rows->empty()) break;
    for (const auto& row : *rows) {
      const auto& a = log.containers ? row.changes.containers_inserted : row.changes.inserted;
      const auto& b = log.containers ? row.changes.containers_updated : row.changes.updated;
      for (uint64_t id : a)
        if (id <= UINT32_MAX) changed.insert(static_cast<uint32_t>(id));
      for (uint64_t id : b)
        if (id <= UINT32_MAX) changed.insert(static_cast<uint32_t>(id));
    }
    const uint64_t last = rows->back().change_id;
    if (last <= position) break;
    position = last;
  }
  const std::size_t chunk = static_cast<std::size_t>(std::max<uint64_t>(ctx.settings.batch_ops, 1));
  std::vector<uint32_t> ids(changed.begin(), changed.end());
  for (std::size_t i = 0; i < ids.size(); i += chunk) {
    std::vector<uint32_t> part(ids.begin() + static_cast<std::ptrdiff_t>(i),
                               ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), i + chunk)));
    auto page = read_page(job, c, std::move(part), st);
    if (!page) return std::unexpected(std::move(page.error()));
    if (auto r = write_page(job, std::move(*page), WriteMode::MaybePresent, st); !r) return std::unexpected(r.error());
  }
  return true;
}

}  // namespace migrate::orchestrator::job
