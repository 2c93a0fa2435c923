#include "migrate/orchestrator/job/batch_writer.h"

#include <algorithm>
#include <any>
#include <memory>

#include <fmt/format.h>

#include "migrate/orchestrator/blobs.h"
#include "migrate/orchestrator/context.h"

namespace migrate::orchestrator::job {
namespace {

using Objects = std::vector<model::SourceObject>;

std::vector<model::SourceObject> split_off(Objects& objects, std::size_t at) {
  Objects rest(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(at)),
               std::make_move_iterator(objects.end()));
  objects.resize(at);
  return rest;
}

model::ReportItem refused_object(model::Collection c, uint32_t id, const model::Error& e) {
  model::ReportItem item;
  item.message = e.message();
  item.object = model::ReportObject::document(c, id);
  item.category = state::ReportCategory::Failed;
  item.severity = state::Severity::Error;
  return item;
}

model::Result<std::vector<model::ReportItem>> write_once(Context& ctx, uint32_t account_id, model::Collection c,
                                                        const Objects& piece, WriteMode mode, std::stop_token st) {
  auto batch = std::make_shared<model::ConvertedBatch>();
  batch->account_id = account_id;
  batch->collection = c;
  batch->bytes = estimated_bytes(ctx, c, piece);
  batch->write_mode = static_cast<uint8_t>(mode);
  for (const auto& o : piece) batch->objects.emplace_back(o);
  auto target = ctx.target;
  return ctx.write_with_timeout<std::vector<model::ReportItem>>(
      batch->bytes, [target, batch] { return target->write_objects(*batch); }, st);
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t out = 0;
  return __builtin_add_overflow(a, b, &out) ? UINT64_MAX : out;
}

uint64_t object_estimate(const Context& ctx, model::Collection c, const model::SourceObject& o) {
  return saturating_add(256, ctx.source->object_facts(c, o).extra_bytes);
}

struct Piece {
  Objects objects;
  WriteMode mode;
};

}  // namespace

uint64_t estimated_bytes(const Context& ctx, model::Collection c, const Objects& objects) {
  uint64_t sum = 0;
  for (const auto& o : objects) sum = saturating_add(sum, object_estimate(ctx, c, o));
  return sum;
}

std::size_t count_fitting(const Context& ctx, model::Collection c, const Objects& objects, uint64_t ops,
                          uint64_t bytes) {
  const std::size_t most = static_cast<std::size_t>(std::min<uint64_t>(objects.size(), std::max<uint64_t>(ops, 1)));
  if (most <= 1) return most;
  uint64_t total = object_estimate(ctx, c, objects[0]);
  std::size_t n = 1;
  while (n < most) {
    const uint64_t next = saturating_add(total, object_estimate(ctx, c, objects[n]));
    if (next > bytes) break;
    total = next;
    ++n;
  }
  return n;
}

std::expected<void, RunError> copy_batch_blobs(Context& ctx, uint32_t account_id, model::Collection c, Objects& batch,
                                               std::stop_token st) {
  std::vector<blobs::BlobRef> refs;
  std::vector<std::pair<model::BlobHash, uint32_t>> blob_ids;
  for (const auto& o : batch) {
    const model::ObjectFacts facts = ctx.source->object_facts(c, o);
    if (!facts.blob) continue;
    refs.push_back(blobs::BlobRef{*facts.blob, facts.blob_size});
    blob_ids.emplace_back(*facts.blob, o.document_id);
  }
  if (refs.empty()) return {};
  auto missing = blobs::copy_blobs_discarding(ctx, std::move(refs), st);
  if (!missing) return std::unexpected(std::move(missing.error()));
  if (missing->empty()) return {};
  std::sort(missing->begin(), missing->end());
  std::vector<uint32_t> failed;
  for (const auto& [hash, id] : blob_ids)
    if (std::binary_search(missing->begin(), missing->end(), hash)) failed.push_back(id);
  std::sort(failed.begin(), failed.end());
  failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
  // Objects deleted from the source meanwhile are not reported.
  auto source = ctx.source;
  auto reread = ctx.retry([&] { return source->read_objects(account_id, c, failed); }, st);
  if (!reread) return std::unexpected(RunError::store(std::move(reread.error())));
  std::vector<uint32_t> present;
  for (const auto& o : reread->batch.objects) present.push_back(o.document_id);
  std::sort(present.begin(), present.end());
  std::vector<model::ReportItem> items;
  for (uint32_t id : failed) {
    if (!std::binary_search(present.begin(), present.end(), id)) continue;
    model::ReportItem item;
    item.message = "a blob referenced by this object is missing in the source; the object was not copied";
    item.object = model::ReportObject::document(c, id);
    item.category = state::ReportCategory::Skipped;
    item.severity = state::Severity::Error;
    items.push_back(std::move(item));
  }
  std::erase_if(batch, [&](const model::SourceObject& o) {
    return std::binary_search(failed.begin(), failed.end(), o.document_id);
  });
  ctx.add(stats::Counter::ObjectsSkipped, failed.size());
  return ctx.record_reports(std::move(items), account_id, st);
}

std::expected<Objects, RunError> take_existing_objects(Context& ctx, uint32_t account_id, model::Collection c,
                                                       Objects& objects, std::stop_token st) {
  if (objects.empty()) return Objects{};
  auto ids = std::make_shared<std::vector<uint32_t>>();
  for (const auto& o : objects) ids->push_back(o.document_id);
  std::sort(ids->begin(), ids->end());
  ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  auto target = ctx.target;
  auto present = ctx.retry(
      [&] {
        return ctx.write_with_timeout<std::vector<uint32_t>>(
            0, [target, account_id, c, ids] { return target->present_ids(account_id, c, *ids); }, st);
      },
      st);
  if (!present) return std::unexpected(RunError::store(std::move(present.error())));
  std::sort(present->begin(), present->end());
  Objects kept;
  Objects held;
  for (auto& o : objects) {
    if (std::binary_search(present->begin(), present->end(), o.document_id)) {
      held.push_back(std::move(o));
    } else {
      kept.push_back(std::move(o));
    }
  }
  objects = std::move(kept);
  return held;
}

std::expected<void, RunError> write_batch(Context& ctx, uint32_t account_id, model::Collection c, Objects batch,
                                          WriteMode mode, std::stop_token st) {
  if (batch.empty()) return {};
  if (auto r = copy_batch_blobs(ctx, account_id, c, batch, st); !r) return r;
  std::vector<Piece> stack;
  stack.push_back(Piece{std::move(batch), mode});
  while (!stack.empty()) {
    Piece piece = std::move(stack.back());
    stack.pop_back();
    if (piece.objects.empty()) continue;
    retry::RetryState retry(ctx.settings.retry);
    while (true) {
      auto written = write_once(ctx, account_id, c, piece.objects, piece.mode, st);
      if (written) {
        const uint64_t n = piece.objects.size();
        ctx.add(stats::Counter::ObjectsWritten, n);
        if (c == model::Collection::Email) ctx.add(stats::Counter::EmailsWritten, n);
        ctx.add(stats::Counter::BytesWritten, estimated_bytes(ctx, c, piece.objects));
        if (auto r = ctx.record_reports(std::move(*written), account_id, st); !r) return r;
        break;
      }
      model::Error error = std::move(written.error());
      const bool again = retry.backoff(error, st);
      if (again || error.error_class() == model::ErrorClass::BatchTooLarge) {
        if (piece.mode == WriteMode::New) {
          auto held = take_existing_objects(ctx, account_id, c, piece.objects, st);
          if (!held) return std::unexpected(std::move(held.error()));
          if (!held->empty()) stack.push_back(Piece{std::move(*held), WriteMode::Present});
        }
      }
      if (again) {
        if (piece.objects.empty()) break;
        continue;
      }
      if (error.error_class() != model::ErrorClass::BatchTooLarge) return std::unexpected(RunError::store(error));
      const std::size_t n = piece.objects.size();
      if (n == 1) {
        auto item = refused_object(c, piece.objects[0].document_id, error);
        if (auto r = ctx.record_reports({std::move(item)}, account_id, st); !r) return r;
      } else if (n >= 2) {
        Objects second = split_off(piece.objects, n / 2);
        stack.push_back(Piece{std::move(second), piece.mode});
        stack.push_back(Piece{std::move(piece.objects), piece.mode});
      }
      break;
    }
  }
  return {};
}

std::expected<void, RunError> write_page(AccountJob& job, Page page, WriteMode mode, std::stop_token st) {
  Context& ctx = *job.context;
  while (!page.objects.empty()) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    const std::size_t n = count_fitting(ctx, page.collection, page.objects, ctx.settings.batch_ops,
                                       std::max<uint64_t>(ctx.settings.batch_bytes, 1));
    Objects rest = split_off(page.objects, n);
    if (auto r = write_batch(ctx, job.account_id, page.collection, std::move(page.objects), mode, st); !r) return r;
    page.objects = std::move(rest);
  }
  return {};
}

std::expected<Page, RunError> read_page(AccountJob& job, model::Collection c, std::vector<uint32_t> ids,
                                        std::stop_token st) {
  Context& ctx = *job.context;
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ctx.rate_limiter->acquire(ids.size(), st);
  auto source = ctx.source;
  const uint32_t account = job.account_id;
  auto read = ctx.retry([&] { return source->read_objects(account, c, ids); }, st);
  if (!read) return std::unexpected(RunError::store(std::move(read.error())));
  if (auto r = ctx.record_reports(std::move(read->items), account, st); !r) return std::unexpected(r.error());
  if (read->batch.collection != c) {
    return std::unexpected(RunError::store(model::Error(
        model::ErrorClass::Account,
        fmt::format("source returned {} records when {} was requested",
                    model::collection_name(read->batch.collection), model::collection_name(c)))));
  }
  return Page{c, std::move(read->batch.objects)};
}

}  // namespace migrate::orchestrator::job
