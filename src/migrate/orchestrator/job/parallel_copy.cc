#include "migrate/orchestrator/job/parallel_copy.h"

#include <algorithm>

#include <fmt/format.h>

#include "migrate/orchestrator/account_job_shaping.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/watermark.h"
#include "platform/fault/fault_point.h"
#include "rt/task.h"

namespace migrate::orchestrator::job {
namespace {

using WriterResult = std::expected<uint64_t, RunError>;

RunError join_failure(const rt::JoinError& e) {
  if (e.is_cancelled()) return RunError::interrupted();
  return RunError::worker(e.text());
}

}  // namespace

std::vector<uint8_t> scan_position(uint32_t id) {
  return {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
          static_cast<uint8_t>(id)};
}

std::optional<uint32_t> scan_position_id(const std::vector<uint8_t>& p) {
  if (p.size() != 4) return std::nullopt;
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

SourcePage to_source_page(model::ScanPage page) {
  SourcePage out{page.batch.collection, std::move(page.batch.objects), std::nullopt};
  if (!out.records.empty()) out.advanced_to = out.records.back().document_id;
  if (page.next) {
    if (auto next = scan_position_id(*page.next); next && (!out.advanced_to || *next > *out.advanced_to))
      out.advanced_to = next;
  }
  return out;
}

void read_collection(Context& ctx, uint32_t account_id, model::Collection c, std::optional<uint32_t> start,
                     rt::Sender<ReaderMessage> out, std::stop_token st) {
  const uint32_t limit = static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, UINT32_MAX));
  std::optional<uint32_t> cursor = start;
  auto source = ctx.source;
  while (true) {
    if (ctx.shutdown_requested()) {
      (void)out.send(RunError::interrupted(), st);
      return;
    }
    ctx.rate_limiter->acquire(limit, st);
    std::optional<std::vector<uint8_t>> after;
    if (cursor) after = scan_position(*cursor);
    auto page = ctx.retry([&] { return source->scan_records(account_id, c, after, limit); }, st);
    if (!page) {
      (void)out.send(RunError::store(std::move(page.error())), st);
      return;
    }
    std::vector<model::ReportItem> items = std::move(page->items);
    SourcePage checked = to_source_page(std::move(*page));
    auto next = check_source_page(checked, c, cursor);
    if (!next) {
      (void)out.send(RunError::store(std::move(next.error())), st);
      return;
    }
    if (!*next) return;  // the scan is over
    cursor = **next;
    ReadPage msg{Page{c, std::move(checked.records)}, **next, std::move(items)};
    if (!out.send(std::move(msg), st)) return;  // the pipeline is gone
  }
}

std::optional<rt::Permit> try_writer_slot(rt::Semaphore& slots, std::size_t running, std::size_t max_inflight) {
  if (running == 0) return rt::Permit{};
  if (running >= max_inflight) return std::nullopt;
  auto permit = slots.try_acquire(1);
  if (!permit) return std::nullopt;
  return std::move(*permit);
}

std::expected<void, RunError> run_parallel_copy(AccountJob& job, model::Collection c, bool skip_folders,
                                                bool rewrite_all, std::stop_token st) {
  Context& ctx = *job.context;
  const uint8_t code = static_cast<uint8_t>(c);
  std::optional<uint32_t> start;
  if (const JobCursor* full = find_cursor(job, code, state::CursorMode::Full)) {
    if (full->last_id > UINT32_MAX) {
      return std::unexpected(RunError::store(model::Error(
          model::ErrorClass::Account,
          fmt::format("invalid {} cursor {} in state", model::collection_name(c), full->last_id))));
    }
    start = static_cast<uint32_t>(full->last_id);
  }
  std::optional<uint64_t> pending;
  if (const JobCursor* p = find_cursor(job, code, state::CursorMode::Pending)) pending = p->last_id;

  const uint64_t ops = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  const uint64_t bytes = chunk_byte_limit(ctx);
  const bool parallel = c == model::Collection::Email && ctx.settings.account_split > 1;
  const std::size_t max_inflight = static_cast<std::size_t>(ctx.settings.account_split);

  auto [tx, rx] = rt::bounded_channel<ReaderMessage>(std::max<uint64_t>(ctx.settings.read_ahead, 1));
  Context* cp = &ctx;
  const uint32_t account = job.account_id;
  auto reader = rt::spawn([cp, account, c, start, tx = std::move(tx)](std::stop_token rst) mutable {
    read_collection(*cp, account, c, start, std::move(tx), rst);
  });

  rt::TaskSet<WriterResult> writers;
  Ledger ledger;

  // Handles one finished writer: marks its batch done or answers its error.
  auto record_finished = [&](rt::TaskSet<WriterResult>::Result r) -> std::expected<void, RunError> {
    if (!r) return std::unexpected(join_failure(r.error()));
    if (!*r) return std::unexpected(std::move(r->error()));
    mark_done(ledger, **r);
    return {};
  };

  auto pipeline = [&]() -> std::expected<void, RunError> {
    while (true) {
      auto msg = rx.recv(st);
      if (!msg) break;
      if (auto* e = std::get_if<RunError>(&*msg)) return std::unexpected(std::move(*e));
      ReadPage& read = std::get<ReadPage>(*msg);
      if (auto r = ctx.record_reports(std::move(read.items), account, st); !r) return r;
      Page& objects = read.page;
      if (skip_folders) objects.remove_folders();
      if (!objects.empty() &&
          (rewrite_all || (pending && *pending >= objects.objects.front().document_id))) {
        auto held = take_existing_objects(ctx, account, objects, st);
        if (!held) return std::unexpected(std::move(held.error()));
        if (auto r = write_page(job, std::move(*held), WriteMode::Present, st); !r) return r;
      }
      while (!objects.empty()) {
        platform::fault::fault_point("between-batches");
        if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
        const std::size_t n = objects.count_fitting(ops, bytes);
        Page rest = objects.split_off(n);
        Page chunk = std::move(objects);
        objects = std::move(rest);
        const uint64_t last_id = *chunk.last_id();
        if (parallel) {
          std::optional<rt::Permit> permit;
          while (true) {
            while (auto done = writers.try_join_next())
              if (auto r = record_finished(std::move(*done)); !r) return r;
            if (auto r = advance_watermark(job, c, ledger, st); !r) return r;
            permit = try_writer_slot(*ctx.write_slots, writers.size(), max_inflight);
            if (permit) break;
            auto done = writers.join_next(st);
            if (done)
              if (auto r = record_finished(std::move(*done)); !r) return r;
          }
          if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Pending, last_id, st); !r) return r;
          ledger.push_back(LedgerEntry{last_id, false});
          writers.spawn([cp, account, c, last_id, chunk = std::move(chunk),
                         slot = std::move(*permit)](std::stop_token wst) mutable -> WriterResult {
            auto r = write_batch(*cp, account, std::move(chunk), WriteMode::New, wst);
            slot.release();
            if (!r) return std::unexpected(std::move(r.error()));
            return last_id;
          });
        } else {
          if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Pending, last_id, st); !r) return r;
          if (auto r = write_batch(ctx, account, std::move(chunk), WriteMode::New, st); !r) return r;
          if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Full, last_id, st); !r) return r;
        }
      }
      const uint64_t e = read.next;
      if (parallel) {
        if (ledger.empty() || ledger.back().last_id < e) ledger.push_back(LedgerEntry{e, true});
        if (auto r = advance_watermark(job, c, ledger, st); !r) return r;
      } else {
        const JobCursor* full = find_cursor(job, code, state::CursorMode::Full);
        if (!full || full->last_id < e) {
          if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Full, e, st); !r) return r;
        }
      }
    }
    if (parallel) {
      while (auto done = writers.join_next(st))
        if (auto r = record_finished(std::move(*done)); !r) return r;
      return advance_watermark(job, c, ledger, st);
    }
    return {};
  };

  std::expected<void, RunError> result = pipeline();
  if (parallel && !result && result.error().is_interrupted()) {
    // Let the batches in flight finish so that the cursor covers them.
    std::optional<RunError> first_error;
    while (auto done = writers.join_next(st)) {
      if (!*done) continue;  // cancelled or panicked: ignored here
      if (!**done) {
        if (!(*done)->error().is_interrupted() && !first_error) first_error = std::move((*done)->error());
        continue;
      }
      mark_done(ledger, ***done);
    }
    auto saved = advance_watermark(job, c, ledger, st);
    if (!saved) {
      result = std::move(saved);
    } else if (first_error) {
      result = std::unexpected(std::move(*first_error));
    }
  }
  writers.shutdown();
  rx.close();
  if (!result) reader.abort();
  auto ended = reader.join();
  if (!ended && !ended.error().is_cancelled() && result) result = std::unexpected(join_failure(ended.error()));
  return result;
}

}  // namespace migrate::orchestrator::job
