#include "migrate/orchestrator/finalize.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/executor.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::finalize {

namespace {

constexpr std::string_view kTarget = "migrate::orchestrator::finalize";

// The shortest decimal that reads back to `v`, never in exponent form.
std::string format_score(double v) {
  std::string s = fmt::format("{}", v);
  if (s.find_first_of("eE") == std::string::npos) return s;
  for (int precision = 0; precision <= 400; ++precision) {
    std::string fixed = fmt::format("{:.{}f}", v, precision);
    if (std::strtod(fixed.c_str(), nullptr) == v) return fixed;
  }
  return s;
}

std::string score_text(const platform::json::Json& body) {
  const auto* score = platform::json::find(body, "score");
  if (score == nullptr || !score->is_number()) return "0";
  if (score->is_number_integer()) return score->dump();
  return format_score(score->get<double>());
}

std::expected<void, RunError> add_stock_spam_tags(Context& ctx, std::stop_token st) {
  auto objects = ctx.source->registry_objects(ctx.settings.batch_ops);
  if (!objects) return std::unexpected(RunError::store(std::move(objects.error())));
  auto missing = ctx.steps->missing_stock_spam_tags(ctx, *objects);
  if (!missing) return std::unexpected(std::move(missing.error()));
  const std::vector<model::RegistryObject>& tags = *missing;
  if (tags.empty()) return {};
  auto written = ctx.retry([&] { return ctx.target->write_registry(tags); }, st);
  if (!written) return std::unexpected(RunError::store(std::move(written.error())));
  std::set<std::pair<std::string, std::optional<uint64_t>>> failed;
  for (const auto& item : *written) {
    const auto* named = item.object.as_named();
    if (named && item.severity == model::Severity::Error) failed.emplace(named->name, named->id);
  }
  std::vector<model::ReportItem> items = std::move(*written);
  for (const auto& tag : tags) {
    if (failed.contains({tag.kind, tag.id})) continue;
    const auto* text = platform::json::find(tag.body, "tag");
    model::ReportItem item;
    item.message = fmt::format("stock spam filter tag {} added with score {}, missing from the migrated settings",
                               text != nullptr && text->is_string() ? text->get<std::string>() : std::string(),
                               score_text(tag.body));
    item.object = model::ReportObject::named(tag.kind, tag.id);
    item.severity = model::Severity::Info;
    item.category = model::ReportCategory::Changed;
    items.push_back(std::move(item));
  }
  return ctx.record_reports(std::move(items), std::nullopt, st);
}

}  // namespace

std::expected<void, RunError> finalize_account(Context& ctx, uint32_t account_id, std::stop_token st) {
  auto cursors = await_state(ctx.state->cursors(account_id), st);
  if (!cursors) return std::unexpected(std::move(cursors.error()));
  for (const auto& c : *cursors) {
    if (c.mode == state::CursorMode::Finalized) return {};
  }
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  auto counters = ctx.retry([&] { return ctx.source->account_counters(account_id); }, st);
  if (!counters) return std::unexpected(RunError::store(std::move(counters.error())));
  auto items = ctx.retry([&] { return ctx.target->finalize_account(account_id, *counters); }, st);
  if (!items) return std::unexpected(RunError::store(std::move(items.error())));
  if (auto recorded = ctx.record_reports(std::move(*items), account_id, st); !recorded) return recorded;
  return await_state(ctx.state->save_cursor(account_id, 0, state::CursorMode::Finalized, 1), st);
}

std::expected<void, RunError> finalize_target(Context& ctx, std::stop_token st) {
  auto opened = ctx.retry([&] { return ctx.source->blob_store(); }, st);
  if (!opened) return std::unexpected(RunError::store(std::move(opened.error())));

  if (!ctx.settings.rollback && ctx.settings.selected(model::Category::of_registry_object("SpamTag"))) {
    if (auto added = add_stock_spam_tags(ctx, st); !added) return added;
  }

  auto rows = await_state(ctx.state->accounts(), st);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<uint32_t> done;
  for (const auto& row : *rows) {
    if (row.phase == state::AccountPhase::Done) done.push_back(row.account_id);
  }
  TW_INFO(kTarget, "finalizing target", {"accounts", static_cast<uint64_t>(done.size())});
  Context* c = &ctx;
  auto accounts = executor::run_bounded<uint32_t>(
      std::move(done), static_cast<std::size_t>(std::max<uint64_t>(ctx.settings.write_slots, 1)), ctx.shutdown,
      [c](uint32_t id, std::stop_token task_st) { return finalize_account(*c, id, task_st); }, st);
  if (!accounts) return accounts;

  auto items = ctx.retry([&] { return ctx.target->finalize(ctx.settings.categories); }, st);
  if (!items) return std::unexpected(RunError::store(std::move(items.error())));
  return ctx.record_reports(std::move(*items), std::nullopt, st);
}

}  // namespace migrate::orchestrator::finalize
