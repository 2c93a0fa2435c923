#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/finalize.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::account {

namespace {


// principals (1) to push_subscriptions (8).
constexpr model::CategorySet kAccountCategories = 0x01FE;

uint64_t pending_changes(const AccountWork& w) {
  if (w.row && w.row->checkpoint) {
    const uint64_t cp = static_cast<uint64_t>(std::max<int64_t>(*w.row->checkpoint, 0));
    return w.change_counter > cp ? w.change_counter - cp : 0;
  }
  return w.change_counter;
}

}  // namespace

model::Category category_of_collection(model::Collection c) {
  using C = model::Collection;
  switch (c) {
    case C::Email:
    case C::Mailbox:
    case C::Thread:
    case C::EmailSubmission:
      return model::Category::Mail;
    case C::Identity:
      return model::Category::Identities;
    case C::SieveScript:
      return model::Category::Sieve;
    case C::PushSubscription:
      return model::Category::PushSubscriptions;
    case C::Principal:
      return model::Category::Principals;
    case C::Calendar:
    case C::CalendarEvent:
    case C::CalendarEventNotification:
      return model::Category::Calendars;
    case C::AddressBook:
    case C::ContactCard:
      return model::Category::Contacts;
    case C::FileNode:
      return model::Category::Files;
  }
  return model::Category::Mail;
}

bool mass_removal_guard_holds(uint64_t missing, uint64_t tracked, bool source_empty, bool allow_mass_removal) {
  if (missing == 0 || allow_mass_removal) return false;
  return source_empty || (missing >= 10 && missing * 100 > tracked * 10);
}

std::expected<void, RunError> report_held_removals(Context& ctx, uint64_t missing, uint64_t tracked,
                                                   std::stop_token st) {
  std::string message = fmt::format(
      "the source lists {} fewer accounts than the state database ({} tracked); not wiping them. Check the source "
      "configuration or pass --allow-mass-removal",
      missing, tracked);
  TW_ERROR(kLogTarget, message);
  model::ReportItem item;
  item.message = std::move(message);
  item.severity = model::Severity::Error;
  item.category = model::ReportCategory::Skipped;
  std::vector<model::ReportItem> items;
  items.push_back(std::move(item));
  return ctx.record_reports(std::move(items), std::nullopt, st);
}

std::expected<AccountPlan, RunError> plan_accounts(Context& ctx, std::stop_token st) {
  auto listed = ctx.retry([&] { return ctx.source->accounts(); }, st);
  if (!listed) return std::unexpected(RunError::store(std::move(listed.error())));

  auto rows = await_state(ctx.state->accounts(), st);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::map<uint32_t, state::AccountRow> tracked;
  for (auto& row : *rows) tracked.emplace(row.account_id, std::move(row));
  const uint64_t tracked_count = tracked.size();

  // Failed objects recorded after the accepted-errors mark, grouped by account.
  auto mark = finalize::accepted_errors(ctx, st);
  if (!mark) return std::unexpected(std::move(mark.error()));
  const uint32_t page = static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, 4'294'967'295u));
  std::map<uint32_t, std::vector<state::FailedObject>> failed;
  std::optional<state::FailedObject> after;
  while (true) {
    auto rows_page = await_state(ctx.state->failed_objects(*mark, after, page), st);
    if (!rows_page) return std::unexpected(std::move(rows_page.error()));
    for (const auto& f : *rows_page) {
      if (f.collection == model::Collection::FileNode) continue;
      if (!ctx.settings.selected(category_of_collection(f.collection))) continue;
      failed[f.account_id].push_back(f);
    }
    if (rows_page->size() < page) break;
    after = rows_page->back();
  }

  const model::CategorySet wanted = ctx.settings.categories & kAccountCategories;
  AccountPlan plan;
  for (const auto& entry : *listed) {
    std::optional<state::AccountRow> row;
    if (auto it = tracked.find(entry.account_id); it != tracked.end()) {
      row = std::move(it->second);
      tracked.erase(it);
    }
    std::vector<state::FailedObject> objects;
    if (auto it = failed.find(entry.account_id); it != failed.end()) {
      objects = std::move(it->second);
      failed.erase(it);
    }
    const bool unchanged = ctx.settings.mode == state::RunMode::Incremental && row &&
                           row->phase == state::AccountPhase::Done && row->checkpoint &&
                           static_cast<uint64_t>(*row->checkpoint) == entry.change_position &&
                           (row->synced & wanted) == wanted && objects.empty();
    if (unchanged) {
      ctx.add(stats::Counter::AccountsUnchanged, 1);
      continue;
    }
    plan.jobs.push_back(AccountWork{entry.account_id, std::move(row), entry.change_position, std::move(objects)});
  }
  std::stable_sort(plan.jobs.begin(), plan.jobs.end(),
                   [](const AccountWork& a, const AccountWork& b) { return pending_changes(a) > pending_changes(b); });

  const uint64_t missing = tracked.size();
  if (mass_removal_guard_holds(missing, tracked_count, listed->empty(), ctx.settings.allow_mass_removal)) {
    auto reported = report_held_removals(ctx, missing, tracked_count, st);
    if (!reported) return std::unexpected(std::move(reported.error()));
    plan.removals_held = true;
  } else {
    for (const auto& [id, row] : tracked) plan.removals.push_back(id);
  }
  return plan;
}

}  // namespace migrate::orchestrator::account
