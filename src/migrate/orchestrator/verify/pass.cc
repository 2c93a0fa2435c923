#include "migrate/orchestrator/verify/pass.h"

#include <fmt/format.h>

#include "migrate/orchestrator/executor.h"
#include "migrate/orchestrator/verify/account.h"
#include "migrate/orchestrator/verify/explanation_index.h"
#include "migrate/orchestrator/verify/sample.h"
#include "migrate/orchestrator/verify/settings.h"

namespace migrate::orchestrator::verify {

namespace {

using Cat = model::Category;

// The categories whose objects the settings comparison reads (queue and
// tasks are compared with the global data).
constexpr model::CategorySet kSettingsCategories = Cat(Cat::Settings).bit() | Cat(Cat::Principals).bit() |
                                                   Cat(Cat::SpamSamples).bit() | Cat(Cat::Reports).bit() |
                                                   Cat(Cat::Archive).bit() | Cat(Cat::Telemetry).bit();
// The categories that select global data to compare: queue (queued messages
// and the outbound report aggregation), tasks and telemetry. The received
// reports are settings objects of the category reports; the spam model has
// a check of its own.
constexpr model::CategorySet kGlobalCategories =
    Cat(Cat::Queue).bit() | Cat(Cat::Tasks).bit() | Cat(Cat::Telemetry).bit();

RunError fatal_run_error(std::string_view text) { return RunError::store(model::Error::fatal(text)); }

}  // namespace

std::expected<void, RunError> verify_settings_and_global(VerifyShared& shared, std::stop_token st) {
  if ((shared.settings.categories & kSettingsCategories) != 0) {
    if (!shared.settings_rules) {
      return std::unexpected(fatal_run_error("the settings verification is not yet available"));
    }
    state::ReportFilter filter;
    filter.global_only = true;
    auto rows = shared.state->report_rows(filter).await_reply(st);
    if (!rows) return std::unexpected(RunError::state(std::move(rows.error())));
    SettingsInputs inputs;
    const RunWindow window{std::nullopt, shared.accepted_errors};
    for (const auto& row : *rows) {
      auto explanation = row_explanation(row, window);
      if (!explanation || explanation->kind != model::Explanation::Kind::Missing || !row.object) continue;
      std::optional<uint64_t> id;
      if (row.object_id) id = static_cast<uint64_t>(*row.object_id);
      inputs.explained_missing.insert({*row.object, id});
    }
    auto names = shared.state->registry_object_names().await_reply(st);
    if (!names) return std::unexpected(RunError::state(std::move(names.error())));
    inputs.object_names = std::move(*names);
    auto fallback = shared.state->registry_fallback().await_reply(st);
    if (!fallback) return std::unexpected(RunError::state(std::move(fallback.error())));
    for (auto& key : *fallback) inputs.fallback_keys.insert({std::move(key.object), key.id});

    auto findings = verify_settings(shared, *shared.settings_rules, inputs, st);
    if (!findings) return std::unexpected(std::move(findings.error()));
    if ((shared.settings.categories & kGlobalCategories) != 0) {
      return std::unexpected(fatal_run_error("global data verification is not yet available"));
    }
    shared.mismatches.fetch_add(findings->items.size());
    shared.unexplained.fetch_add(findings->unexplained);
    return record_verify_rows(shared, std::nullopt, std::move(findings->items), st);
  }
  if ((shared.settings.categories & kGlobalCategories) != 0) {
    return std::unexpected(fatal_run_error("global data verification is not yet available"));
  }
  return {};
}

std::expected<void, RunError> check_target_accounts(VerifyShared& shared,
                                                    const std::unordered_set<uint32_t>& source_accounts,
                                                    std::stop_token st) {
  auto listed = retry::with_retry(shared.settings.retry, [&] { return shared.target->accounts(); }, st);
  if (!listed) return std::unexpected(RunError::store(std::move(listed.error())));
  std::vector<model::ReportItem> items;
  for (const auto& entry : *listed) {
    if (source_accounts.contains(entry.account_id)) continue;
    items.push_back(verify_item(fmt::format("account {} exists in the target but not in the source", entry.account_id)));
  }
  shared.mismatches.fetch_add(items.size());
  shared.unexplained.fetch_add(items.size());
  return record_verify_rows(shared, std::nullopt, std::move(items), st);
}

std::expected<void, RunError> verify_pass(VerifyShared& shared, std::stop_token st) {
  if (auto done = verify_settings_and_global(shared, st); !done) return done;

  auto accounts = retry::with_retry(shared.settings.retry, [&] { return shared.source->accounts(); }, st);
  if (!accounts) return std::unexpected(RunError::store(std::move(accounts.error())));

  auto previous = shared.state->previous_run(shared.run_id).await_reply(st);
  if (!previous) return std::unexpected(RunError::state(std::move(previous.error())));
  auto rows = shared.state->accounts().await_reply(st);
  if (!rows) return std::unexpected(RunError::state(std::move(rows.error())));
  std::unordered_map<uint32_t, state::AccountRow> by_id;
  by_id.reserve(rows->size());
  for (auto& row : *rows) by_id.emplace(row.account_id, std::move(row));
  std::unordered_set<uint32_t> source_ids;
  source_ids.reserve(accounts->size());
  for (const auto& entry : *accounts) source_ids.insert(entry.account_id);

  if (auto done = check_target_accounts(shared, source_ids, st); !done) return done;

  SelectionInput input;
  input.full = shared.settings.full;
  input.sample_percent = shared.settings.sample_percent;
  input.min_accounts = shared.settings.min_accounts;
  if (*previous) input.previous_run_start = (*previous)->started_at;
  auto selected = select_accounts(*accounts, by_id, input);
  shared.accounts.store(selected.size());

  if (shared.shutdown.is_requested()) return std::unexpected(RunError::interrupted());
  const std::size_t limit = static_cast<std::size_t>(std::max<uint64_t>(shared.settings.run.write_slots, 1));
  executor::TaskFn<SelectedAccount> task = [&shared](SelectedAccount account, std::stop_token task_st) {
    return account_task(shared, account, task_st);
  };
  return executor::run_bounded<SelectedAccount>(std::move(selected), limit, shared.shutdown, task, st);
}

}  // namespace migrate::orchestrator::verify
