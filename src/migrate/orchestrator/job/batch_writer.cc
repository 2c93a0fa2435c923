#include "migrate/orchestrator/job/batch_writer.h"

#include <algorithm>
#include <any>
#include <memory>

#include <fmt/format.h>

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
  batch->bytes = estimated_bytes(piece);
  batch->write_mode = static_cast<uint8_t>(mode);
  for (const auto& o : piece) batch->objects.emplace_back(o);
  auto target = ctx.target;
  return ctx.write_with_timeout<std::vector<model::ReportItem>>(
      batch->bytes, [target, batch] { return target->write_objects(*batch); }, st);
}

struct Piece {
  Objects objects;
  WriteMode mode;
};

}  // namespace

uint64_t estimated_bytes(const model::SourceObject&) { return 8; }

uint64_t estimated_bytes(const Objects& objects) {
  uint64_t sum = 0;
  for (const auto& o : objects) sum += estimated_bytes(o);
  return sum;
}

std::size_t count_fitting(const Objects& objects, uint64_t ops, uint64_t bytes) {
  if (objects.empty()) return 0;
  const std::size_t most = static_cast<std::size_t>(std::min<uint64_t>(objects.size(), std::max<uint64_t>(ops, 1)));
  uint64_t total = estimated_bytes(objects[0]);
  std::size_t n = 1;
  while (n < most) {
    const uint64_t next = total + estimated_bytes(objects[n]);
    if (next > std::max<uint64_t>(bytes, 1)) break;
    total = next;
    ++n;
  }
  return n;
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
            8 * ids->size(), [target, account_id, c, ids] { return target->present_ids(account_id, c, *ids); }, st);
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
        ctx.add(stats::Counter::BytesWritten, estimated_bytes(piece.objects));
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
    const std::size_t n = count_fitting(page.objects, ctx.settings.batch_ops, ctx.settings.batch_bytes);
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
