#include <fmt/format.h>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::job {

std::string collection_label(uint8_t collection) {
  if (auto c = model::collection_from_number(collection)) return std::string(model::collection_name(*c));
  return "unknown";
}

const JobCursor* find_cursor(const AccountJob& job, uint8_t collection, state::CursorMode mode) {
  for (const auto& c : job.cursors)
    if (c.collection == collection && c.mode == mode) return &c;
  return nullptr;
}

std::optional<std::size_t> log_slot(uint8_t kind) {
  if (kind <= 8) return kind;
  if (kind >= 251 && kind <= 254) return 9 + (kind - 251);
  return std::nullopt;
}

std::optional<std::string> find_cursor_above_counter(const AccountJob& job) {
  for (const auto& c : job.cursors) {
    std::optional<uint64_t> counter;
    switch (c.mode) {
      case state::CursorMode::Checkpoint:
      case state::CursorMode::Started:
        if (c.collection < model::COLLECTION_COUNT) counter = job.collection_bounds[c.collection];
        break;
      case state::CursorMode::Log:
        if (c.collection == static_cast<uint8_t>(model::LogKind::ShareNotification)) {
          counter = 0;
        } else if (auto slot = log_slot(c.collection)) {
          counter = job.log_bounds[*slot];
        }
        break;
      default:
        break;
    }
    if (counter && c.last_id > *counter) {
      return fmt::format("a saved {} cursor ({}) is above the source change counter {}; copying the account again",
                         state::stored_name(c.mode), c.last_id, *counter);
    }
  }
  return std::nullopt;
}

std::vector<std::pair<model::LogKind, uint64_t>> log_positions(const AccountJob& job) {
  std::vector<std::pair<model::LogKind, uint64_t>> out;
  for (const auto& c : job.cursors) {
    if (c.mode != state::CursorMode::Log) continue;
    if (c.collection <= 9 || (c.collection >= 251 && c.collection <= 254))
      out.emplace_back(static_cast<model::LogKind>(c.collection), c.last_id);
  }
  return out;
}

std::expected<void, RunError> save_collection_checkpoint(AccountJob& job, uint8_t collection, state::CursorMode mode,
                                                         uint64_t last_id, std::stop_token st) {
  const JobCursor* held = find_cursor(job, collection, mode);
  if (mode == state::CursorMode::Pending && held && held->last_id >= last_id) return {};
  // A checkpoint claims the collection is copied up to the source as it was
  // read; a source file changed meanwhile makes that untrue.
  if (mode == state::CursorMode::Checkpoint) {
    if (auto unchanged = job.context->source->check_sqlite_unchanged(); !unchanged)
      return std::unexpected(RunError::store(std::move(unchanged.error())));
  }
  auto saved = await_state(
      job.context->state->save_cursor(job.account_id, collection, mode, static_cast<int64_t>(last_id)), st);
  if (!saved) return saved;
  if (mode == state::CursorMode::Checkpoint) {
    TW_DEBUG("migrate::orchestrator::job", "collection checkpoint", {"account_id", job.account_id},
             {"collection", collection_label(collection)}, {"code", static_cast<uint64_t>(collection)},
             {"checkpoint", last_id});
  }
  for (auto& c : job.cursors) {
    if (c.collection == collection && c.mode == mode) {
      c.last_id = last_id;
      return {};
    }
  }
  job.cursors.push_back(JobCursor{last_id, collection, mode});
  return {};
}

std::expected<void, RunError> load_cursors(AccountJob& job, std::stop_token st) {
  auto rows = await_state(job.context->state->cursors(job.account_id), st);
  if (!rows) return std::unexpected(std::move(rows.error()));
  job.cursors.clear();
  for (const auto& r : *rows)
    job.cursors.push_back(JobCursor{static_cast<uint64_t>(r.last_id), r.collection, r.mode});
  return {};
}

const std::array<model::Collection, 11>& collection_order() {
  using C = model::Collection;
  static const std::array<C, 11> order = {C::Mailbox,       C::Calendar,        C::AddressBook,
                                          C::FileNode,      C::Identity,        C::SieveScript,
                                          C::Email,         C::EmailSubmission, C::CalendarEvent,
                                          C::CalendarEventNotification, C::ContactCard};
  return order;
}

bool collection_selected(const Context& ctx, model::Collection c) {
  constexpr uint32_t kCopied = 0x3f3b;
  if (((kCopied >> static_cast<uint8_t>(c)) & 1u) == 0) return false;
  return ctx.settings.selected(account::category_of_collection(c));
}

}  // namespace migrate::orchestrator::job
