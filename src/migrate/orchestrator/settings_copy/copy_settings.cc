#include "migrate/orchestrator/settings_copy/copy_settings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "migrate/orchestrator/settings_copy/json_form.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/settings_converter.h"
#include "migrate/orchestrator/settings_copy/list_source_objects.h"
#include "migrate/orchestrator/settings_copy/removal.h"
#include "migrate/orchestrator/settings_copy/writing.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/fault/fault_point.h"

namespace migrate::orchestrator::settings_copy {

namespace {

struct SourceText {
  std::string text;
  state::ContentHash hash{};
};

std::vector<uint8_t> text_bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

using KeyMap = std::unordered_map<ObjectKey, std::size_t, ObjectKeyHash>;

}  // namespace

std::expected<BlobObjects, RunError> copy_settings(Context& ctx, bool account_removal_held, std::stop_token st) {
  const SettingsConverter* settings = settings_converter_of(ctx.engine.get());
  if (settings == nullptr)
    return std::unexpected(RunError::store(model::Error::fatal("the settings copy needs the run's mapping engine")));

  // A. 1: what this pass may touch.
  const model::CategorySet categories =
      ctx.settings.categories & ~(model::Category(model::Category::Queue).bit() | model::Category(model::Category::Tasks).bit());
  auto selected = [&](std::string_view kind) {
    return (categories & model::Category::of_registry_object(kind).bit()) != 0;
  };

  // 2 to 4: the listing and the source texts.
  auto listing = list_source_objects(ctx.settings.retry, *ctx.source, std::max<uint64_t>(ctx.settings.batch_ops, 1), st);
  if (!listing) return std::unexpected(RunError::store(std::move(listing.error())));
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  std::unordered_map<ObjectKey, SourceText, ObjectKeyHash> sources;
  {
    std::string buffer;
    for (const auto& object : listing->objects) {
      SourceText text;
      text.hash = json_fingerprint(object.body, buffer);
      text.text = buffer;
      sources[key_of(object)] = std::move(text);
    }
  }

  // 5: conversion.
  auto converted = conversion_error_to_account_error(settings->convert(listing->objects, categories));
  if (!converted) return std::unexpected(RunError::store(std::move(converted.error())));
  SettingsConversion& conversion = *converted;

  // 6: renames.
  std::unordered_map<std::string, std::string> renames;
  for (const auto& object : conversion.objects)
    if (object.source_key.kind != object.target_key.kind) renames.try_emplace(object.source_key.kind, object.target_key.kind);
  auto target_name = [&](const std::string& name) {
    const auto it = renames.find(name);
    return it != renames.end() ? it->second : settings->target_object_name(name);
  };

  // 7: tracked state.
  auto names = await_state(ctx.state->registry_object_names(), st);
  if (!names) return std::unexpected(std::move(names.error()));
  std::unordered_map<ObjectKey, state::RegistryRow, ObjectKeyHash> tracked;
  std::vector<ObjectKey> tracked_order;
  RemovalPlan removal;
  for (const auto& name : *names) {
    if (!selected(name)) continue;
    auto rows = await_state(ctx.state->registry_objects_of_kind(name), st);
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows) {
      if (row.status != state::RegistryStatus::Dropped) ++removal.tracked_counts[row.key.object];
      ObjectKey key = key_of(row.key);
      tracked_order.push_back(key);
      tracked.emplace(std::move(key), std::move(row));
    }
  }
  auto pending_rows = await_state(ctx.state->registry_pending(), st);
  if (!pending_rows) return std::unexpected(std::move(pending_rows.error()));
  KeySet pending;
  std::vector<ObjectKey> pending_order;
  for (const auto& key : *pending_rows) {
    if (pending.insert(key_of(key)).second) pending_order.push_back(key_of(key));
  }

  // 8: scope kinds.
  for (const char* scope : {"Account", "Domain", "Tenant"}) removal.scope_kinds.push_back(settings->target_object_name(scope));
  removal.account_removal_held = account_removal_held;

  // 9. B: classification of the converted objects.
  std::unordered_map<ObjectKey, const platform::json::Json*, ObjectKeyHash> full_versions;
  for (const auto& full : conversion.deferred) full_versions.try_emplace(key_of(full), &full.body);
  std::vector<model::RegistryObject> writes;
  KeyMap written_at;
  std::vector<state::RegistryUpsert> rows;
  KeySet handled;
  KeySet retry_set;
  std::string buffer;
  SourceText no_source;
  no_source.hash = json_fingerprint(platform::json::Json(nullptr), buffer);
  no_source.text = buffer;
  for (auto& object : conversion.objects) {
    const ObjectKey key{object.target_key.kind, object.target_key.id};
    for (const auto& scope : removal.scope_kinds)
      if (scope == key.name) ++removal.scope_counts[scope];
    const auto full = full_versions.find(key);
    const state::ContentHash target_hash =
        json_fingerprint(full != full_versions.end() ? *full->second : object.value, buffer);
    // An object the conversion made without a source object (a completed
    // singleton, a copy in a tenant) is tracked with the text "null".
    const auto found = sources.find({object.source_key.kind, object.source_key.id});
    const SourceText& source = found != sources.end() ? found->second : no_source;
    std::optional<state::RegistryRow> row;
    if (auto node = tracked.extract(key)) row = std::move(node.mapped());
    bool write = true;
    if (pending.erase(key) == 0 && row) {
      const bool unchanged = row->source_hash == source.hash && row->target_hash == target_hash;
      if (unchanged && row->status == state::RegistryStatus::Ok) write = false;
      if (unchanged && row->status == state::RegistryStatus::Error) retry_set.insert(key);
    }
    if (!write || written_at.contains(key)) continue;
    written_at[key] = writes.size();
    writes.push_back({key.name, key.id, std::move(object.value)});
    handled.insert(key);
    state::RegistryUpsert upsert;
    upsert.key = state_key_of(key);
    upsert.source_json = text_bytes_of(source.text);
    upsert.source_hash = source.hash;
    upsert.target_hash = target_hash;
    rows.push_back(std::move(upsert));
  }

  // C: the full versions of objects written with placeholders.
  std::vector<model::RegistryObject> deferred_writes;
  std::unordered_map<ObjectKey, std::string, ObjectKeyHash> placeholders;
  for (auto& full : conversion.deferred) {
    const ObjectKey key = key_of(full);
    const auto at = written_at.find(key);
    if (at == written_at.end()) continue;
    placeholders[key] = json_field_differences(writes[at->second].body, full.body);
    deferred_writes.push_back(std::move(full));
  }

  // D: dropped keys, named as the target names them.
  for (const auto& source_key : conversion.dropped) {
    const ObjectKey key{target_name(source_key.kind), source_key.id};
    if (written_at.contains(key) || handled.contains(key)) continue;
    const auto source = sources.find({source_key.kind, source_key.id});
    if (source == sources.end()) continue;
    std::optional<state::RegistryRow> row;
    if (auto node = tracked.extract(key)) row = std::move(node.mapped());
    if (row && row->status == state::RegistryStatus::Dropped && row->source_hash == source->second.hash) continue;
    state::RegistryUpsert upsert;
    upsert.key = state_key_of(key);
    upsert.source_json = text_bytes_of(source->second.text);
    upsert.source_hash = source->second.hash;
    upsert.status = state::RegistryStatus::Dropped;
    rows.push_back(std::move(upsert));
    handled.insert(key);
    if (row) {
      pending.erase(key);
      removal.removal.push_back(key);
    }
  }

  // E: the conversion's items and the unreadable source objects.
  std::vector<model::ReportItem> reports;
  for (auto& item : conversion.report) {
    if (const auto key = item_key(item)) {
      const ObjectKey target{target_name(key->name), key->id};
      if (!handled.contains(target) || retry_set.contains(target)) continue;
    }
    reports.push_back(std::move(item));
  }
  for (const auto& key : listing->unreadable) {
    if (!selected(key.kind)) continue;
    reports.push_back(object_item({key.kind, key.id},
                                  "unreadable in the v0.16 store and also ignored by v0.16.27; not migrated, "
                                  "recreate it in v1 if needed",
                                  model::ReportCategory::Skipped, model::Severity::Warning));
  }

  // F: the objects that refer to a blob wait for write_blob_objects.
  BlobObjects blob_objects;
  auto split_off_blobs = [&](std::vector<model::RegistryObject>& list) {
    std::vector<model::RegistryObject> plain;
    for (auto& object : list) {
      if (settings->blob_reference(object))
        blob_objects.objects.push_back(std::move(object));
      else
        plain.push_back(std::move(object));
    }
    list = std::move(plain);
  };
  split_off_blobs(writes);
  split_off_blobs(deferred_writes);
  KeySet blob_keys;
  for (const auto& object : blob_objects.objects) {
    blob_keys.insert(key_of(object));
    if (retry_set.contains(key_of(object))) blob_objects.quiet.insert(key_of(object));
  }
  {
    std::vector<state::RegistryUpsert> plain_rows;
    for (auto& row : rows) {
      if (row.status == state::RegistryStatus::Ok && blob_keys.contains(key_of(row.key)))
        blob_objects.rows.push_back(std::move(row));
      else
        plain_rows.push_back(std::move(row));
    }
    rows = std::move(plain_rows);
  }

  // 11: pending marks of everything about to be written.
  {
    std::vector<state::RegistryKey> marks;
    KeySet seen;
    for (const auto* list : {&writes, &deferred_writes, &blob_objects.objects})
      for (const auto& object : *list)
        if (seen.insert(key_of(object)).second) marks.push_back(state_key_of(key_of(object)));
    if (!marks.empty()) {
      auto marked = await_state(ctx.state->set_registry_pending(std::move(marks), {}), st);
      if (!marked) return std::unexpected(std::move(marked.error()));
    }
  }

  // 12: the first writes, converted objects and then the full versions.
  KeySet failed;
  std::vector<model::ReportItem> write_items;
  std::vector<model::ReportItem> first_items;
  const std::size_t size = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  for (const auto* list : {&writes, &deferred_writes}) {
    const bool full_versions_list = list == &deferred_writes;
    for (std::size_t at = 0; at < list->size(); at += size) {
      if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
      std::vector<model::RegistryObject> chunk(list->begin() + static_cast<std::ptrdiff_t>(at),
                                               list->begin() + static_cast<std::ptrdiff_t>(std::min(list->size(), at + size)));
      auto items = write_chunk(ctx, chunk, failed, st);
      if (!items) return std::unexpected(std::move(items.error()));
      platform::fault::fault_point("settings-chunk");
      for (auto& item : *items) {
        if (const auto key = item_key(item); full_versions_list && key && item.severity == model::Severity::Error) {
          const auto props = placeholders.find(*key);
          if (props != placeholders.end())
            item.message = fmt::format(
                "written with placeholders for {} to split a reference cycle; the full object was rejected: {}",
                props->second, item.message);
        }
        first_items.push_back(item);
        write_items.push_back(std::move(item));
      }
    }
  }

  // 13: removal.
  for (const auto& key : tracked_order) {
    const auto it = tracked.find(key);
    if (it == tracked.end()) continue;
    const bool was_pending = pending.erase(key) > 0;
    if (was_pending || it->second.status != state::RegistryStatus::Dropped) removal.removal.push_back(key);
    removal.row_deletions.push_back(key);
  }
  for (const auto& key : pending_order) {
    if (!pending.contains(key) || !selected(key.name)) continue;
    removal.removal.push_back(key);
    removal.from_pending.insert(key);
  }
  collect_error_keys(first_items, failed);
  auto removed = remove_objects(ctx, *settings, removal, st);
  if (!removed) return std::unexpected(std::move(removed.error()));
  std::erase_if(rows, [&](const state::RegistryUpsert& row) {
    return row.status == state::RegistryStatus::Dropped && removed->held.contains(key_of(row.key));
  });
  uint64_t dropped_rows = 0;
  for (const auto& row : rows)
    if (row.status == state::RegistryStatus::Dropped) ++dropped_rows;
  ctx.add(stats::Counter::RegistryDropped, dropped_rows);

  // 14: retry after the removals, then the fallback values.
  std::vector<model::RegistryObject> written;
  for (const auto* list : {&writes, &deferred_writes})
    for (const auto& object : *list) written.push_back(object);
  {
    const KeySet conflicts = collect_disposition_zero_keys(first_items);
    std::vector<model::RegistryObject> again;
    for (const auto& object : written) {
      const ObjectKey key = key_of(object);
      if (failed.contains(key) && (!removed->removed.empty() || conflicts.contains(key))) again.push_back(object);
    }
    if (!again.empty()) {
      auto done = write_group(ctx, again, failed, write_items, st);
      if (!done) return std::unexpected(std::move(done.error()));
    }
  }
  std::vector<model::ReportItem> other_items;
  std::vector<ObjectKey> fallback_keys;
  {
    std::unordered_map<ObjectKey, const platform::json::Json*, ObjectKeyHash> fallbacks;
    for (const auto& fallback : conversion.fallbacks) fallbacks.try_emplace(key_of(fallback), &fallback.body);
    std::vector<model::RegistryObject> fallback_writes;
    for (const auto& object : written) {
      const ObjectKey key = key_of(object);
      const auto fallback = fallbacks.find(key);
      if (!failed.contains(key) || fallback == fallbacks.end()) continue;
      const auto refused = std::find_if(write_items.begin(), write_items.end(), [&](const model::ReportItem& item) {
        return item.severity == model::Severity::Error && item.disposition != 0 && item_key(item) == key;
      });
      if (refused == write_items.end()) continue;
      other_items.push_back(object_item(
          key,
          fmt::format("the original value from the --forward-state was rejected ({}); the converted value is written "
                      "instead, which drops or changes: {}",
                      refused->message, json_field_differences(object.body, *fallback->second)),
          model::ReportCategory::Changed, model::Severity::Warning));
      fallback_keys.push_back(key);
      fallback_writes.push_back({key.name, key.id, *fallback->second});
    }
    if (!fallback_writes.empty()) {
      auto done = write_group(ctx, fallback_writes, failed, write_items, st);
      if (!done) return std::unexpected(std::move(done.error()));
      std::erase_if(fallback_keys, [&](const ObjectKey& key) { return failed.contains(key); });
    }
  }

  // 15: read back.
  auto stored = read_stored_hashes(ctx, written, failed, other_items, st);
  if (!stored) return std::unexpected(std::move(stored.error()));

  // 16: the target's id counters reach the source's.
  auto counters = ctx.retry([&] { return ctx.source->registry_id_counters(); }, st);
  if (!counters) return std::unexpected(RunError::store(std::move(counters.error())));
  {
    std::map<std::string, uint64_t> wanted;
    for (const auto& counter : *counters) {
      if (counter.value == 0) continue;
      const std::string name = target_name(counter.kind);
      if (!selected(name) || !settings->keeps_id_counter(name)) continue;
      auto& value = wanted[name];
      value = std::max(value, counter.value);
    }
    if (!wanted.empty()) {
      std::vector<model::RegistryCounter> raise;
      for (const auto& [name, value] : wanted)
        raise.push_back({name, std::min<uint64_t>(value, static_cast<uint64_t>(INT64_MAX))});
      auto raised = ctx.retry([&] { return ctx.target->raise_registry_id_counters(raise); }, st);
      if (!raised) return std::unexpected(RunError::store(std::move(raised.error())));
    }
  }

  // 17: the pass's report.
  // An object written again only because it failed before does not repeat
  // its notes, but a new failure is recorded in this run too: the run that
  // leaves it not copied must not end as if everything had been copied.
  for (auto& item : write_items) {
    const auto key = item_key(item);
    if (key && retry_set.contains(*key) && item.severity != model::Severity::Error) continue;
    reports.push_back(std::move(item));
  }
  for (auto& item : other_items) reports.push_back(std::move(item));
  auto recorded = ctx.record_reports(std::move(reports), std::nullopt, st);
  if (!recorded) return std::unexpected(std::move(recorded.error()));

  // 18: the rows.
  auto settled = record_objects(std::move(rows), ctx, *stored, failed, st);
  if (!settled) return std::unexpected(std::move(settled.error()));

  // 19: the objects the target holds in their fallback value.
  {
    KeySet on_fallback(fallback_keys.begin(), fallback_keys.end());
    std::vector<state::RegistryKey> add;
    std::vector<state::RegistryKey> remove;
    for (const auto& key : fallback_keys) add.push_back(state_key_of(key));
    KeySet seen;
    for (const auto& object : written) {
      const ObjectKey key = key_of(object);
      if (!failed.contains(key) && !on_fallback.contains(key) && seen.insert(key).second)
        remove.push_back(state_key_of(key));
    }
    if (!add.empty() || !remove.empty()) {
      auto done = await_state(ctx.state->set_registry_fallback(std::move(add), std::move(remove)), st);
      if (!done) return std::unexpected(std::move(done.error()));
    }
  }

  // 20: rows of the objects that left the source.
  if (!removal.row_deletions.empty()) {
    std::vector<state::RegistryKey> keys;
    for (const auto& key : removal.row_deletions) keys.push_back(state_key_of(key));
    auto done = await_state(ctx.state->delete_registry_object(std::move(keys)), st);
    if (!done) return std::unexpected(std::move(done.error()));
  }

  // 21: the settled objects are no longer pending.
  {
    std::vector<state::RegistryKey> clear;
    KeySet seen;
    for (const auto& object : written)
      if (seen.insert(key_of(object)).second) clear.push_back(state_key_of(key_of(object)));
    for (const auto& key : removed->removed)
      if (seen.insert(key).second) clear.push_back(state_key_of(key));
    if (!clear.empty()) {
      auto done = await_state(ctx.state->set_registry_pending({}, std::move(clear)), st);
      if (!done) return std::unexpected(std::move(done.error()));
    }
  }
  return blob_objects;
}

}  // namespace migrate::orchestrator::settings_copy
