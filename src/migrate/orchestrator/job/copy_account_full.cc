#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::job {
namespace {

// The completeness check: categories in order, with the collections each
// names.
struct CheckEntry {
  model::Category category;
  std::array<model::Collection, 2> collections;
  std::size_t count;
};

const std::array<CheckEntry, 9>& completeness_order() {
  using C = model::Collection;
  static const std::array<CheckEntry, 9> order = {{
      {model::Category::Mail, {C::Mailbox, C::Mailbox}, 1},
      {model::Category::Calendars, {C::Calendar, C::Calendar}, 1},
      {model::Category::Contacts, {C::AddressBook, C::AddressBook}, 1},
      {model::Category::Files, {C::FileNode, C::FileNode}, 1},
      {model::Category::Identities, {C::Identity, C::Identity}, 1},
      {model::Category::Sieve, {C::SieveScript, C::SieveScript}, 1},
      {model::Category::Mail, {C::Email, C::EmailSubmission}, 2},
      {model::Category::Calendars, {C::CalendarEvent, C::CalendarEventNotification}, 2},
      {model::Category::Contacts, {C::ContactCard, C::ContactCard}, 1},
  }};
  return order;
}

// Whether a copied collection's checkpoint lies behind its current counter.
bool behind_its_counter(const AccountJob& job) {
  for (const auto& entry : completeness_order()) {
    if (!job.context->settings.selected(entry.category)) continue;
    for (std::size_t i = 0; i < entry.count; ++i) {
      const uint8_t code = static_cast<uint8_t>(entry.collections[i]);
      const JobCursor* cp = find_cursor(job, code, state::CursorMode::Checkpoint);
      if (cp && cp->last_id < job.collection_bounds[code]) return true;
    }
  }
  return false;
}

std::expected<void, RunError> copy_collections(AccountJob& job, uint64_t target, std::stop_token st) {
  Context& ctx = *job.context;
  for (model::Collection c : collection_order()) {
    if (c == model::Collection::FileNode) {
      state::AccountChange full{job.account_id, state::AccountChange::Phase{state::AccountPhase::Full}};
      if (auto r = await_state(ctx.state->set_account_phase(std::move(full)), st); !r) return r;
    }
    if (auto r = copy_collection_full(target, job, c, false, st); !r) return r;
    if (c == model::Collection::AddressBook || c == model::Collection::SieveScript) {
      if (auto r = copy_pointers(job, c == model::Collection::SieveScript ? PointerScope::SieveOnly : PointerScope::AllButSieve, st); !r) return r;
    }
  }
  return {};
}

}  // namespace

std::expected<void, RunError> copy_account_full(std::optional<uint64_t> full_target, AccountJob& job,
                                                std::stop_token st) {
  Context& ctx = *job.context;
  uint64_t target = job.checkpoint;
  if (full_target) {
    if (job.checkpoint < *full_target) {
      auto message = fmt::format(
          "the source change counter {} is below the target {} of the interrupted full copy; copying the account "
          "again",
          job.checkpoint, *full_target);
      if (auto r = restart_account(std::move(message), job, st); !r) return r;
      return copy_account_full(std::nullopt, job, st);
    }
    if (auto r = load_cursors(job, st); !r) return r;
    if (auto message = find_cursor_above_counter(job)) {
      if (auto r = restart_account(std::move(*message), job, st); !r) return r;
      return copy_account_full(std::nullopt, job, st);
    }
    target = *full_target;
  } else {
    state::AccountChange start{job.account_id, state::AccountChange::FullStarted{
                                                   static_cast<int64_t>(job.checkpoint), ctx.run_id}};
    if (auto r = await_state(ctx.state->set_account_phase(std::move(start)), st); !r) return r;
    job.cursors.clear();
    job.prior.reset();
  }
  TW_DEBUG("migrate::orchestrator::job", "full copy", {"account_id", job.account_id}, {"full_target", target});
  if (auto r = copy_collections(job, target, st); !r) return r;
  if (behind_its_counter(job)) {
    auto caught_up = run_account_job({}, job, st);
    if (!caught_up) return std::unexpected(std::move(caught_up.error()));
    if (*caught_up) ctx.add(stats::Counter::AccountsFull, 1);
    return {};
  }
  if (auto r = replay_changelog(job, st); !r) return r;
  ctx.add(stats::Counter::AccountsFull, 1);
  return {};
}

}  // namespace migrate::orchestrator::job
