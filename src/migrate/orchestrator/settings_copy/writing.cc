#include "migrate/orchestrator/settings_copy/writing.h"

#include <algorithm>
#include <string>
#include <utility>

#include "migrate/orchestrator/settings_copy/json_form.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/state_call.h"

namespace migrate::orchestrator::settings_copy {

namespace {

// The refusal of an object that is neither a key conflict nor invalid.
constexpr uint8_t kRefusedOther = 2;

struct Slice {
  std::size_t start = 0;
  std::size_t length = 0;
};

uint64_t chunk_size_of(const Context& ctx) { return std::max<uint64_t>(ctx.settings.batch_ops, 1); }

}  // namespace

ObjectKey key_of(const model::RegistryObject& object) { return {object.kind, object.id}; }
ObjectKey key_of(const state::RegistryKey& key) { return {key.object, key.id}; }
state::RegistryKey state_key_of(const ObjectKey& key) { return {key.name, key.id}; }
model::RegistryRef ref_of(const ObjectKey& key) { return {key.name, key.id}; }

model::ReportItem object_item(const ObjectKey& key, std::string message, model::ReportCategory category,
                              model::Severity severity) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(key.name, key.id);
  item.category = category;
  item.severity = severity;
  item.disposition = kRefusedOther;
  return item;
}

std::expected<std::vector<model::ReportItem>, RunError> write_chunk(Context& ctx,
                                                                   const std::vector<model::RegistryObject>& chunk,
                                                                   KeySet& failed, std::stop_token st) {
  std::vector<model::ReportItem> out;
  std::vector<Slice> stack{{0, chunk.size()}};
  while (!stack.empty()) {
    const Slice slice = stack.back();
    stack.pop_back();
    const std::vector<model::RegistryObject> objects(chunk.begin() + static_cast<std::ptrdiff_t>(slice.start),
                                                     chunk.begin() +
                                                         static_cast<std::ptrdiff_t>(slice.start + slice.length));
    retry::RetryState state(ctx.settings.retry);
    for (;;) {
      auto written = ctx.target->write_registry(objects);
      if (written) {
        for (auto& item : *written) out.push_back(std::move(item));
        break;
      }
      if (state.backoff(written.error(), st)) continue;
      if (written.error().error_class() != model::ErrorClass::BatchTooLarge)
        return std::unexpected(RunError::store(std::move(written.error())));
      if (slice.length >= 2) {
        const std::size_t first = slice.length / 2;
        stack.push_back({slice.start + first, slice.length - first});
        stack.push_back({slice.start, first});
      } else if (slice.length == 1) {
        const ObjectKey key = key_of(objects.front());
        out.push_back(object_item(key, written.error().message(), model::ReportCategory::Failed,
                                  model::Severity::Error));
        failed.insert(key);
      }
      break;
    }
  }
  return out;
}

std::expected<void, RunError> write_group(Context& ctx, const std::vector<model::RegistryObject>& objects,
                                          KeySet& failed, std::vector<model::ReportItem>& items, std::stop_token st) {
  KeySet keys;
  for (const auto& object : objects) keys.insert(key_of(object));
  std::erase_if(items, [&](const model::ReportItem& item) {
    const auto key = item_key(item);
    return key && keys.contains(*key);
  });
  for (const auto& key : keys) failed.erase(key);
  std::vector<model::ReportItem> produced;
  const uint64_t size = chunk_size_of(ctx);
  for (std::size_t at = 0; at < objects.size(); at += size) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    const auto end = objects.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(objects.size(), at + size));
    std::vector<model::RegistryObject> chunk(objects.begin() + static_cast<std::ptrdiff_t>(at), end);
    auto written = write_chunk(ctx, chunk, failed, st);
    if (!written) return std::unexpected(std::move(written.error()));
    for (auto& item : *written) produced.push_back(std::move(item));
  }
  for (const auto& item : produced)
    if (item.severity == model::Severity::Error)
      if (auto key = item_key(item)) failed.insert(*key);
  for (auto& item : produced) items.push_back(std::move(item));
  return {};
}

std::expected<StoredHashes, RunError> read_stored_hashes(Context& ctx, const std::vector<model::RegistryObject>& written,
                                                         const KeySet& failed, std::vector<model::ReportItem>& items,
                                                         std::stop_token st) {
  std::vector<state::RegistryKey> keys;
  for (const auto& object : written)
    if (!failed.contains(key_of(object))) keys.push_back({object.kind, object.id});
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  StoredHashes out;
  if (keys.empty()) return out;
  std::vector<model::RegistryRef> refs;
  refs.reserve(keys.size());
  for (const auto& key : keys) refs.push_back({key.object, key.id});
  auto values = ctx.retry([&] { return ctx.target->read_registry(refs); }, st);
  if (!values) return std::unexpected(RunError::store(std::move(values.error())));
  std::string buffer;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i >= values->size() || !(*values)[i]) {
      items.push_back(object_item(key_of(keys[i]), "the target accepted the object but does not return it",
                                  model::ReportCategory::Failed, model::Severity::Error));
      continue;
    }
    out[keys[i]] = json_fingerprint(*(*values)[i], buffer);
  }
  return out;
}

std::expected<void, RunError> record_objects(std::vector<state::RegistryUpsert> rows, Context& ctx,
                                             const StoredHashes& stored, const KeySet& failed, std::stop_token st) {
  uint64_t confirmed = 0;
  for (auto& row : rows) {
    if (row.status != state::RegistryStatus::Ok) continue;
    const auto hash = stored.find(row.key);
    if (hash != stored.end() && !failed.contains(key_of(row.key))) {
      row.stored_hash = hash->second;
      ++confirmed;
    } else {
      row.status = state::RegistryStatus::Error;
      row.stored_hash.reset();
    }
  }
  ctx.add(stats::Counter::RegistryWritten, confirmed);
  const uint64_t size = chunk_size_of(ctx);
  for (std::size_t at = 0; at < rows.size(); at += size) {
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(rows.size(), at + size));
    std::vector<state::RegistryUpsert> chunk(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(at)),
                                             std::make_move_iterator(end));
    auto done = await_state(ctx.state->upsert_registry_object(ctx.run_id, std::move(chunk)), st);
    if (!done) return std::unexpected(std::move(done.error()));
  }
  return {};
}

}  // namespace migrate::orchestrator::settings_copy
