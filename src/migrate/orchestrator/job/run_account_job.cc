#include <algorithm>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::job {
namespace {

constexpr std::string_view kTarget = "migrate::orchestrator::job";

// Removes from the target the change-log rows a final run's finalize wrote
// above the saved log positions, so that the replay writes them again.
std::expected<void, RunError> reopen_finalized(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  const model::LogPositions positions = log_positions(job);
  auto target = ctx.target;
  const uint32_t account = job.account_id;
  auto r = ctx.retry([&] { return target->reopen_account(account, positions); }, st);
  if (!r) return std::unexpected(RunError::store(std::move(r.error())));
  return {};
}

// Copies again the objects that failed in earlier runs, run by run of one
// collection, in chunks of at most batch_ops ids.
std::expected<void, RunError> copy_failed_objects(std::vector<state::FailedObject> failed, AccountJob& job,
                                                  std::stop_token st) {
  const std::size_t chunk = static_cast<std::size_t>(std::max<uint64_t>(job.context->settings.batch_ops, 1));
  std::size_t i = 0;
  while (i < failed.size()) {
    const model::Collection c = failed[i].collection;
    std::size_t end = i;
    while (end < failed.size() && failed[end].collection == c) ++end;
    for (std::size_t from = i; from < end; from += chunk) {
      std::vector<uint32_t> ids;
      for (std::size_t k = from; k < std::min(end, from + chunk); ++k) ids.push_back(failed[k].object_id);
      auto page = read_page(job, c, std::move(ids), st);
      if (!page) return std::unexpected(std::move(page.error()));
      if (auto w = write_page(job, std::move(*page), WriteMode::MaybePresent, st); !w) return w;
    }
    i = end;
  }
  return {};
}

}  // namespace

std::expected<bool, RunError> run_account_job(std::vector<state::FailedObject> failed, AccountJob& job,
                                              std::stop_token st) {
  Context& ctx = *job.context;
  if (auto r = load_cursors(job, st); !r) return std::unexpected(std::move(r.error()));
  if (auto message = find_cursor_above_counter(job)) {
    if (auto r = restart_account(std::move(*message), job, st); !r) return std::unexpected(std::move(r.error()));
    if (auto r = copy_account_full(std::nullopt, job, st); !r) return std::unexpected(std::move(r.error()));
    return false;
  }
  state::AccountChange delta{job.account_id, state::AccountChange::Phase{state::AccountPhase::Delta}};
  if (auto r = await_state(ctx.state->set_account_phase(std::move(delta)), st); !r)
    return std::unexpected(std::move(r.error()));
  const bool finalized = std::any_of(job.cursors.begin(), job.cursors.end(),
                                     [](const JobCursor& c) { return c.mode == state::CursorMode::Finalized; });
  if (finalized) {
    if (auto r = reopen_finalized(job, st); !r) return std::unexpected(std::move(r.error()));
  }
  TW_DEBUG(kTarget, "delta", {"account_id", job.account_id}, {"counter", job.checkpoint});

  for (model::Collection c : collection_order()) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (collection_selected(ctx, c)) {
      const uint64_t bound = job.collection_bounds[code];
      std::optional<uint64_t> catch_up_from;
      if (const JobCursor* cp = find_cursor(job, code, state::CursorMode::Checkpoint)) {
        if (cp->last_id < bound) catch_up_from = cp->last_id;
      } else {
        uint64_t p = bound;
        if (const JobCursor* started = find_cursor(job, code, state::CursorMode::Started)) {
          p = started->last_id;
        } else if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Started, bound, st); !r) {
          return std::unexpected(std::move(r.error()));
        }
        if (auto r = copy_collection_full(p, job, c, true, st); !r) return std::unexpected(std::move(r.error()));
        if (p < bound) catch_up_from = p;
      }
      if (catch_up_from) {
        auto complete = copy_collection(*catch_up_from, job, c, st);
        if (!complete) return std::unexpected(std::move(complete.error()));
        if (!*complete) {
          TW_INFO(kTarget, "changelog truncated past the checkpoint; copying the account again",
                  {"account_id", job.account_id}, {"collection", collection_label(code)},
                  {"applied", *catch_up_from});
          if (auto r = reset_account(job, st); !r) return std::unexpected(std::move(r.error()));
          if (auto r = copy_account_full(std::nullopt, job, st); !r) return std::unexpected(std::move(r.error()));
          return false;
        }
        if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Checkpoint, bound, st); !r)
          return std::unexpected(std::move(r.error()));
      }
    }
    if (c == model::Collection::AddressBook || c == model::Collection::SieveScript) {
      if (auto r = copy_pointers(job, c == model::Collection::SieveScript ? PointerScope::SieveOnly : PointerScope::AllButSieve, st); !r)
        return std::unexpected(std::move(r.error()));
    }
  }

  if (!failed.empty()) {
    if (auto r = copy_failed_objects(std::move(failed), job, st); !r) return std::unexpected(std::move(r.error()));
  }
  if (auto r = replay_changelog(job, st); !r) return std::unexpected(std::move(r.error()));
  return true;
}

}  // namespace migrate::orchestrator::job
