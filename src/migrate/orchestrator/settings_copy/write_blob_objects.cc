#include "migrate/orchestrator/settings_copy/write_blob_objects.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "migrate/orchestrator/blobs.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/settings_copy/writing.h"
#include "migrate/orchestrator/state_call.h"
#include "migrate/orchestrator/settings_converter.h"
#include "model/blob.h"
#include "rt/ordered_window.h"

namespace migrate::orchestrator::settings_copy {

namespace {

// The existence tests of one chunk that run at once.
constexpr std::size_t kExistenceTestsInFlight = 16;

}  // namespace

std::expected<std::vector<model::BlobHash>, RunError> find_missing_blobs(Context& ctx,
                                                                        const std::vector<model::BlobHash>& hashes,
                                                                        std::stop_token st) {
  std::vector<model::BlobHash> missing;
  const std::size_t size = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  for (std::size_t at = 0; at < hashes.size(); at += size) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    const std::size_t end = std::min(hashes.size(), at + size);
    // One existence test per hash, at most kExistenceTestsInFlight at once,
    // answered in the order of the hashes; the first failure ends the chunk.
    std::optional<model::Error> failure;
    rt::run_ordered_window(
        end - at, kExistenceTestsInFlight,
        [&](std::size_t i) -> model::Result<bool> {
          const std::vector<model::BlobHash> one{hashes[at + i]};
          auto answer = ctx.retry([&] { return ctx.target->blobs_exist(one); }, st);
          if (!answer) return std::unexpected(std::move(answer.error()));
          if (answer->empty()) {
            return std::unexpected(model::Error::account(
                fmt::format("no existence answer for blob {}", model::blob_hash_hex(hashes[at + i]))));
          }
          return static_cast<bool>(answer->front());
        },
        [&](std::size_t i, model::Result<bool> answer) {
          if (!answer) {
            failure = std::move(answer.error());
            return false;
          }
          if (!*answer) missing.push_back(hashes[at + i]);
          return true;
        });
    if (failure) return std::unexpected(RunError::store(std::move(*failure)));
  }
  return missing;
}

std::expected<void, RunError> check_blob_references(Context& ctx, std::vector<model::RegistryObject>& objects,
                                                    KeySet& failed, std::vector<model::ReportItem>& items,
                                                    std::stop_token st) {
  if (objects.empty()) return {};
  const SettingsConverter* settings = settings_converter_of(ctx.engine.get());
  if (settings == nullptr)
    return std::unexpected(
        RunError::store(model::Error::fatal("the settings blob check needs the run's mapping engine")));
  std::vector<std::pair<ObjectKey, model::BlobHash>> references;
  for (const auto& object : objects)
    if (auto hash = settings->blob_reference(object)) references.emplace_back(key_of(object), *hash);
  if (references.empty()) return {};
  std::vector<model::BlobHash> missing;
  if (ctx.copies_blobs) {
    std::vector<model::BlobRef> refs;
    for (const auto& [key, hash] : references) refs.push_back({hash, 0});
    auto copied = blobs::copy_blobs_discarding(ctx, std::move(refs), st);
    if (!copied) return std::unexpected(std::move(copied.error()));
    missing = std::move(*copied);
    std::sort(missing.begin(), missing.end());
  } else {
    std::vector<model::BlobHash> hashes;
    for (const auto& [key, hash] : references) hashes.push_back(hash);
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    auto absent = find_missing_blobs(ctx, hashes, st);
    if (!absent) return std::unexpected(std::move(absent.error()));
    missing = std::move(*absent);
  }
  if (missing.empty()) return {};
  for (const auto& [key, hash] : references) {
    if (!std::binary_search(missing.begin(), missing.end(), hash)) continue;
    items.push_back(object_item(key, fmt::format("blob {} is missing in the source; the object was not copied",
                                                 model::blob_hash_hex(hash)),
                                model::ReportCategory::Skipped, model::Severity::Error));
    failed.insert(key);
  }
  std::erase_if(objects, [&](const model::RegistryObject& object) { return failed.contains(key_of(object)); });
  return {};
}

std::expected<void, RunError> write_blob_objects(Context& ctx, BlobObjects blob_objects, std::stop_token st) {
  auto& objects = blob_objects.objects;
  if (objects.empty()) return {};
  std::vector<state::RegistryKey> all_keys;
  for (const auto& object : objects) all_keys.push_back(state_key_of(key_of(object)));
  KeySet failed;
  std::vector<model::ReportItem> items;
  if (auto checked = check_blob_references(ctx, objects, failed, items, st); !checked)
    return std::unexpected(std::move(checked.error()));
  const std::size_t size = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  for (std::size_t at = 0; at < objects.size(); at += size) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    std::vector<model::RegistryObject> chunk(objects.begin() + static_cast<std::ptrdiff_t>(at),
                                             objects.begin() + static_cast<std::ptrdiff_t>(std::min(objects.size(), at + size)));
    auto written = write_chunk(ctx, chunk, failed, st);
    if (!written) return std::unexpected(std::move(written.error()));
    for (auto& item : *written) items.push_back(std::move(item));
  }
  collect_error_keys(items, failed);
  // Quiet objects do not repeat their notes; a failure is recorded again so
  // that the run which leaves the object not copied does not end "ok".
  if (!items.empty() && !blob_objects.quiet.empty())
    std::erase_if(items, [&](const model::ReportItem& item) {
      const auto key = item_key(item);
      return key && blob_objects.quiet.contains(*key) && item.severity != model::Severity::Error;
    });
  auto stored = read_stored_hashes(ctx, objects, failed, items, st);
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto recorded = ctx.record_reports(std::move(items), std::nullopt, st);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  auto settled = record_objects(std::move(blob_objects.rows), ctx, *stored, failed, st);
  if (!settled) return std::unexpected(std::move(settled.error()));
  auto cleared = await_state(ctx.state->set_registry_pending({}, std::move(all_keys)), st);
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  return {};
}

}  // namespace migrate::orchestrator::settings_copy
