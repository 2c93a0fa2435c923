#include "migrate/orchestrator/job/batch_writer.h"

#include <algorithm>
#include <memory>

#include "migrate/orchestrator/blobs.h"
#include "migrate/orchestrator/context.h"
#include "platform/fault/fault_point.h"

namespace migrate::orchestrator::job {
namespace {

using Batch = model::ObjectBatch;

model::ReportItem refused_object(model::Collection c, uint32_t id, const model::Error& e) {
  model::ReportItem item;
  item.message = e.message();
  item.object = model::ReportObject::document(c, id);
  item.category = model::ReportCategory::Failed;
  item.severity = model::Severity::Error;
  return item;
}

// One piece of the work stack. The batch is shared with the write attempt,
// which an expired time limit abandons while it may still read the batch;
// a piece is copied before it changes while such an attempt holds it.
struct Piece {
  std::shared_ptr<Batch> batch;
  WriteMode mode;
};

Batch& own(Piece& piece) {
  if (piece.batch.use_count() > 1) piece.batch = std::make_shared<Batch>(*piece.batch);
  return *piece.batch;
}

model::Result<std::vector<model::ReportItem>> write_once(Context& ctx, WriteAttempts& attempts, uint32_t account_id,
                                                        std::shared_ptr<const Batch> piece,
                                                        std::shared_ptr<const model::KeptBlobs> kept, WriteMode mode,
                                                        std::stop_token st) {
  auto target = ctx.target;
  const uint8_t write_mode = static_cast<uint8_t>(mode);
  return ctx.write_with_timeout<std::vector<model::ReportItem>>(
      attempts, piece->estimated_bytes(),
      [target, account_id, piece, kept, write_mode] {
        return target->write_objects(account_id, *piece, *kept, write_mode);
      },
      st);
}

// Takes out of the batch the objects whose blob is missing in the source,
// reporting those the source still holds: as missing when the object still
// refers to the missing blob, as changed when it no longer does (the source
// changed while the object was in flight; the next run copies it as it is
// then).
std::expected<void, RunError> drop_objects_with_missing_blobs(Context& ctx, uint32_t account_id, Batch& batch,
                                                              std::vector<model::BlobHash> missing,
                                                              std::stop_token st) {
  std::sort(missing.begin(), missing.end());
  std::vector<uint32_t> failed;
  for (const auto& [hash, id] : batch.blob_ids())
    if (std::binary_search(missing.begin(), missing.end(), hash)) failed.push_back(id);
  std::sort(failed.begin(), failed.end());
  failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
  const model::Collection c = batch.collection;
  // Objects deleted from the source meanwhile are not reported.
  auto source = ctx.source;
  auto reread = ctx.retry([&] { return source->read_objects(account_id, c, failed); }, st);
  if (!reread) return std::unexpected(RunError::store(std::move(reread.error())));
  std::vector<uint32_t> present;
  reread->batch.ids(present);
  std::sort(present.begin(), present.end());
  // The missing blobs each object still refers to as read again.
  std::vector<uint32_t> still_missing;
  for (const auto& [hash, id] : reread->batch.blob_ids()) {
    if (std::binary_search(missing.begin(), missing.end(), hash)) still_missing.push_back(id);
  }
  std::sort(still_missing.begin(), still_missing.end());
  std::vector<model::ReportItem> items;
  for (uint32_t id : failed) {
    if (!std::binary_search(present.begin(), present.end(), id)) continue;
    model::ReportItem item;
    item.object = model::ReportObject::document(c, id);
    if (std::binary_search(still_missing.begin(), still_missing.end(), id)) {
      item.message = "a blob referenced by this object is missing in the source; the object was not copied";
      item.category = model::ReportCategory::Skipped;
      item.severity = model::Severity::Error;
    } else {
      item.message = "the object changed in the source while it was copied; the next run copies it as it is then";
      item.category = model::ReportCategory::Changed;
      item.severity = model::Severity::Warning;
    }
    items.push_back(std::move(item));
  }
  batch.retain([&](const model::SourceObject& o) {
    return !std::binary_search(failed.begin(), failed.end(), o.document_id);
  });
  ctx.add(stats::Counter::ObjectsSkipped, failed.size());
  return ctx.record_reports(std::move(items), account_id, st);
}

}  // namespace

uint64_t chunk_byte_limit(const Context& ctx) {
  uint64_t bytes = std::max<uint64_t>(ctx.settings.batch_bytes, 1);
  if (auto limit = ctx.target->transaction_byte_limit()) bytes = std::min(bytes, std::max<uint64_t>(*limit, 1));
  return bytes;
}

std::expected<BatchBlobs, RunError> copy_batch_blobs(Context& ctx, uint32_t account_id, Batch& batch,
                                                     std::stop_token st) {
  BatchBlobs out;
  if (!ctx.copies_blobs) return out;
  std::vector<blobs::BlobRef> refs = batch.blob_refs();
  if (refs.empty()) return out;
  auto copied = blobs::copy_blobs(ctx, std::move(refs), KEPT_BLOB_BYTES, st);
  if (!copied) return std::unexpected(std::move(copied.error()));
  if (!copied->missing.empty()) {
    auto dropped = drop_objects_with_missing_blobs(ctx, account_id, batch, std::move(copied->missing), st);
    if (!dropped) return std::unexpected(std::move(dropped.error()));
  }
  std::vector<std::pair<model::BlobHash, model::Bytes>> kept;
  kept.reserve(copied->retained.size());
  for (auto& r : copied->retained) kept.emplace_back(r.hash, std::move(r.bytes));
  out.kept = std::make_shared<const model::KeptBlobs>(std::move(kept));
  out.permit = std::move(copied->retained_reservation);
  return out;
}

std::expected<Batch, RunError> take_existing_objects(Context& ctx, WriteAttempts& attempts, uint32_t account_id,
                                                     Batch& batch, std::stop_token st) {
  Batch held = batch.empty_like();
  if (batch.empty()) return held;
  auto ids = std::make_shared<std::vector<uint32_t>>();
  batch.ids(*ids);
  std::sort(ids->begin(), ids->end());
  ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  auto target = ctx.target;
  const model::Collection c = batch.collection;
  auto present = ctx.retry(
      [&] {
        return ctx.write_with_timeout<std::vector<uint32_t>>(
            attempts, 0, [target, account_id, c, ids] { return target->present_ids(account_id, c, *ids); }, st);
      },
      st);
  if (!present) return std::unexpected(RunError::store(std::move(present.error())));
  std::sort(present->begin(), present->end());
  std::vector<model::SourceObject> kept;
  for (auto& o : batch.objects) {
    if (std::binary_search(present->begin(), present->end(), o.document_id)) {
      held.objects.push_back(std::move(o));
    } else {
      kept.push_back(std::move(o));
    }
  }
  batch.objects = std::move(kept);
  return held;
}

std::expected<Batch, RunError> take_existing_objects(Context& ctx, uint32_t account_id, Batch& batch,
                                                     std::stop_token st) {
  WriteAttempts attempts;
  return take_existing_objects(ctx, attempts, account_id, batch, st);
}

std::expected<void, RunError> write_batch(Context& ctx, uint32_t account_id, Batch batch, WriteMode mode,
                                          std::stop_token st) {
  if (batch.empty()) return {};
  const model::Collection c = batch.collection;
  // Held to the end of the call: the kept contents and their blob memory.
  auto blobs = copy_batch_blobs(ctx, account_id, batch, st);
  if (!blobs) return std::unexpected(std::move(blobs.error()));
  std::vector<Piece> stack;
  stack.push_back(Piece{std::make_shared<Batch>(std::move(batch)), mode});
  while (!stack.empty()) {
    Piece piece = std::move(stack.back());
    stack.pop_back();
    if (piece.batch->empty()) continue;
    retry::RetryState retry(ctx.settings.retry);
    // Shared by the attempts of this piece and the presence check of its
    // retries: none starts before a timed-out attempt has ended.
    WriteAttempts attempts;
    while (true) {
      auto written = write_once(ctx, attempts, account_id, piece.batch, blobs->kept, piece.mode, st);
      if (written) {
        const uint64_t n = piece.batch->size();
        ctx.add(stats::Counter::ObjectsWritten, n);
        if (c == model::Collection::Email) ctx.add(stats::Counter::EmailsWritten, n);
        ctx.add(stats::Counter::BytesWritten, piece.batch->estimated_bytes());
        if (auto r = ctx.record_reports(std::move(*written), account_id, st); !r) return r;
        break;
      }
      model::Error error = std::move(written.error());
      const bool again = retry.backoff(error, st);
      if ((again || error.error_class() == model::ErrorClass::BatchTooLarge) && piece.mode == WriteMode::New) {
        auto held = take_existing_objects(ctx, attempts, account_id, own(piece), st);
        if (!held) return std::unexpected(std::move(held.error()));
        if (!held->empty()) stack.push_back(Piece{std::make_shared<Batch>(std::move(*held)), WriteMode::Present});
      }
      if (again) {
        if (piece.batch->empty()) break;
        continue;
      }
      if (error.error_class() != model::ErrorClass::BatchTooLarge) return std::unexpected(RunError::store(error));
      const std::size_t n = piece.batch->size();
      if (n == 1) {
        auto item = refused_object(c, piece.batch->objects[0].document_id, error);
        if (auto r = ctx.record_reports({std::move(item)}, account_id, st); !r) return r;
      } else if (n >= 2) {
        Batch second = own(piece).split_off(n / 2);
        stack.push_back(Piece{std::make_shared<Batch>(std::move(second)), piece.mode});
        stack.push_back(std::move(piece));
      }
      break;
    }
  }
  platform::fault::fault_point("batch-written");
  return {};
}

std::expected<void, RunError> write_page(AccountJob& job, Page page, WriteMode mode, std::stop_token st) {
  Context& ctx = *job.context;
  const uint64_t bytes = chunk_byte_limit(ctx);
  while (!page.empty()) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    const std::size_t n = page.count_fitting(ctx.settings.batch_ops, bytes);
    Page rest = page.split_off(n);
    if (auto r = write_batch(ctx, job.account_id, std::move(page), mode, st); !r) return r;
    page = std::move(rest);
  }
  return {};
}

std::expected<Page, RunError> read_page(AccountJob& job, model::Collection c, std::vector<uint32_t> ids,
                                        std::stop_token st) {
  Context& ctx = *job.context;
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  return read_listed(ctx, job.account_id, c, std::move(ids), st);
}

std::expected<Page, RunError> read_listed(Context& ctx, uint32_t account, model::Collection c,
                                          std::vector<uint32_t> ids, std::stop_token st) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ctx.rate_limiter->acquire(ids.size(), st);
  auto source = ctx.source;
  auto read = ctx.retry([&] { return source->read_objects(account, c, ids); }, st);
  if (!read) return std::unexpected(RunError::store(std::move(read.error())));
  if (auto r = ctx.record_reports(std::move(read->items), account, st); !r) return std::unexpected(r.error());
  if (read->batch.collection != c) {
    return std::unexpected(RunError::store(model::wrong_collection_error(read->batch.collection, c)));
  }
  return std::move(read->batch);
}

}  // namespace migrate::orchestrator::job
