#include "migrate/orchestrator/settings_copy/removal.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/settings_copy/writing.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::settings_copy {

namespace {

std::string removal_key_text(const ObjectKey& key) {
  return key.id ? fmt::format("{}/{}", key.name, *key.id) : key.name;
}

bool removal_key_less(const ObjectKey& a, const ObjectKey& b) { return std::tie(a.name, a.id) < std::tie(b.name, b.id); }

model::ReportItem guard_item(std::optional<ObjectKey> subject, std::string message) {
  TW_ERROR(kRegistryLogTarget, message);
  model::ReportItem item;
  item.message = std::move(message);
  if (subject) item.object = model::ReportObject::named(subject->name, subject->id);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Error;
  item.disposition = 2;
  return item;
}

// The current target values of `keys`, sorted, read in chunks of the batch
// size with a shutdown check before each.
std::expected<std::map<ObjectKey, platform::json::Json, decltype(&removal_key_less)>, RunError> read_current(
    Context& ctx, std::vector<ObjectKey> keys, std::stop_token st) {
  std::sort(keys.begin(), keys.end(), removal_key_less);
  std::map<ObjectKey, platform::json::Json, decltype(&removal_key_less)> out(&removal_key_less);
  const std::size_t size = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  for (std::size_t at = 0; at < keys.size(); at += size) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    std::vector<model::RegistryRef> refs;
    for (std::size_t i = at; i < std::min(keys.size(), at + size); ++i) refs.push_back(ref_of(keys[i]));
    auto values = ctx.retry([&] { return ctx.target->read_registry(refs); }, st);
    if (!values) return std::unexpected(RunError::store(std::move(values.error())));
    for (std::size_t i = 0; i < refs.size() && i < values->size(); ++i)
      if ((*values)[i]) out.emplace(keys[at + i], std::move(*(*values)[i]));
  }
  return out;
}

}  // namespace

std::expected<RemovalOutcome, RunError> remove_objects(Context& ctx, const SettingsConverter& settings,
                                                       RemovalPlan& plan, std::stop_token st) {
  RemovalOutcome outcome;
  std::vector<model::ReportItem> items;
  if (!plan.removal.empty() && !ctx.settings.allow_mass_removal) {
    // The guard, once per kind in the order the kinds first appear.
    std::vector<std::string> kinds;
    std::unordered_map<std::string, std::pair<uint64_t, uint64_t>> counts;  // n, p
    for (const auto& key : plan.removal) {
      auto [it, added] = counts.try_emplace(key.name, 0, 0);
      if (added) kinds.push_back(key.name);
      ++it->second.first;
      if (plan.from_pending.contains(key)) ++it->second.second;
    }
    std::unordered_map<std::string, bool> held_kinds;
    for (const auto& kind : kinds) {
      const auto [n, p] = counts[kind];
      const auto tracked = plan.tracked_counts.find(kind);
      const uint64_t t = tracked != plan.tracked_counts.end() ? tracked->second : n;
      const bool scope = std::find(plan.scope_kinds.begin(), plan.scope_kinds.end(), kind) != plan.scope_kinds.end();
      const bool empty_scope = scope && plan.scope_counts[kind] == 0;
      if (empty_scope || (n >= 10 && n * 100 > t * 10)) {
        std::string message;
        if (p == 0) {
          message = fmt::format(
              "the source lists {} fewer {} objects than the state database ({} tracked); not deleting them. Check "
              "the source configuration or pass --allow-mass-removal",
              n, kind, t);
        } else if (p < n) {
          message = fmt::format(
              "the source lists {} fewer {} objects than the state database ({} tracked), and {} more written by an "
              "interrupted run are no longer in the source; not deleting them. Check the source configuration or "
              "pass --allow-mass-removal",
              n - p, kind, t, p);
        } else {
          message = fmt::format(
              "{} {} objects written by an interrupted run are no longer in the source; not deleting them. Check the "
              "source configuration or pass --allow-mass-removal",
              p, kind);
        }
        items.push_back(guard_item(std::nullopt, std::move(message)));
        held_kinds[kind] = true;
      } else if (plan.account_removal_held && !plan.scope_kinds.empty() && kind == plan.scope_kinds.front()) {
        held_kinds[kind] = true;
      }
    }
    for (const auto& key : plan.removal)
      if (held_kinds.contains(key.name)) outcome.held.insert(key);

    if (!outcome.held.empty()) {
      // Hold what belongs to a held object and what a held object links to.
      auto current = read_current(ctx, plan.removal, st);
      if (!current) return std::unexpected(std::move(current.error()));
      std::unordered_map<ObjectKey, std::vector<ObjectKey>, ObjectKeyHash> references;
      for (const auto& [key, value] : *current) {
        auto& refs = references[key];
        for (const auto& ref : settings.target_references({key.name, key.id, value}))
          refs.push_back({ref.kind, ref.id});
      }
      auto refers_to = [&](const ObjectKey& from, const ObjectKey& to) {
        const auto it = references.find(from);
        return it != references.end() && std::find(it->second.begin(), it->second.end(), to) != it->second.end();
      };
      for (bool changed = true; changed;) {
        changed = false;
        for (const auto& x : plan.removal) {
          if (outcome.held.contains(x)) continue;
          std::optional<std::string> message;
          for (const auto& y : plan.removal) {
            if (!outcome.held.contains(y) || !refers_to(x, y)) continue;
            message = fmt::format("not deleting {}: it belongs to {}, whose removal is held by the mass-removal guard",
                                  removal_key_text(x), removal_key_text(y));
            break;
          }
          if (!message) {
            for (const auto& y : plan.removal) {
              if (!outcome.held.contains(y) || !refers_to(y, x)) continue;
              message = fmt::format(
                  "not deleting {}: {} still links to it and its removal is held by the mass-removal guard",
                  removal_key_text(x), removal_key_text(y));
              break;
            }
          }
          if (!message) continue;
          items.push_back(guard_item(x, std::move(*message)));
          outcome.held.insert(x);
          changed = true;
        }
      }
    }
    auto recorded = ctx.record_reports(std::move(items), std::nullopt, st);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
    std::erase_if(plan.removal, [&](const ObjectKey& key) { return outcome.held.contains(key); });
    std::erase_if(plan.row_deletions, [&](const ObjectKey& key) { return outcome.held.contains(key); });
  }
  if (plan.removal.empty()) return outcome;

  // Every key still on the list is deleted; nothing needs rewriting first.
  std::vector<state::RegistryKey> pending;
  for (const auto& key : plan.removal) pending.push_back(state_key_of(key));
  auto marked = await_state(ctx.state->set_registry_pending(std::move(pending), {}), st);
  if (!marked) return std::unexpected(std::move(marked.error()));
  const std::size_t size = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  for (std::size_t at = 0; at < plan.removal.size(); at += size) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    std::vector<model::RegistryRef> refs;
    for (std::size_t i = at; i < std::min(plan.removal.size(), at + size); ++i) refs.push_back(ref_of(plan.removal[i]));
    auto deleted = ctx.retry([&] { return ctx.target->delete_registry(refs); }, st);
    if (!deleted) return std::unexpected(RunError::store(std::move(deleted.error())));
  }
  ctx.add(stats::Counter::RegistryDeleted, plan.removal.size());
  outcome.removed = plan.removal;
  return outcome;
}

}  // namespace migrate::orchestrator::settings_copy
