// The account pass: which accounts a run copies and which it removes, and
// the work on them under the run's limits. Also the wipe of an account in
// the target, the removal of an account the source no longer lists, and the
// recording of a failure that concerns one account only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "migrate/orchestrator/account_work.h"
#include "migrate/orchestrator/run_error.h"
#include "model/collection.h"
#include "model/category.h"

namespace migrate::orchestrator {
class Context;
}

namespace migrate::orchestrator::account {

// The log target of account planning and removal.
inline constexpr std::string_view kLogTarget = "migrate::orchestrator::account";

struct AccountPlan {
  // In scheduling order: largest pending change first.
  std::vector<AccountWork> jobs;
  // Tracked accounts the source does not list; empty when the guard holds.
  std::vector<uint32_t> removals;
  // The mass-removal guard holds.
  bool removals_held = false;
};

// The data category of a collection's objects.
model::Category category_of_collection(model::Collection c);

// Whether the mass-removal guard holds for `missing` of `tracked` accounts.
bool mass_removal_guard_holds(uint64_t missing, uint64_t tracked, bool source_empty, bool allow_mass_removal);

std::expected<AccountPlan, RunError> plan_accounts(Context& ctx, std::stop_token st);

// Logs and records the guard's message.
std::expected<void, RunError> report_held_removals(Context& ctx, uint64_t missing, uint64_t tracked,
                                                   std::stop_token st);

std::expected<void, RunError> run_account_pass(Context& ctx, AccountPlan plan, std::stop_token st);

// Deletes everything the target holds of the account.
std::expected<void, RunError> wipe_account(Context& ctx, uint32_t account_id, std::stop_token st);

// The removal task of one account the source no longer lists.
std::expected<void, RunError> remove_account(Context& ctx, uint32_t account_id, std::stop_token st);

// Records a failure of the account's work that concerns this account only
// (a store error other than a fatal one) and turns it into success; every
// other outcome passes through unchanged.
std::expected<void, RunError> record_account_failure(Context& ctx, uint32_t account_id,
                                                     std::expected<void, RunError> outcome, std::stop_token st);

}  // namespace migrate::orchestrator::account
