#include <algorithm>
#include <memory>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "migrate/orchestrator/job/parallel_copy.h"
#include "rt/task.h"

namespace migrate::orchestrator::job {
namespace {

using Ids = std::vector<uint32_t>;

Ids minus(const Ids& a, const Ids& b) {
  Ids out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

Ids sorted_unique(Ids ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::size_t chunk_size(const Context& ctx) {
  return static_cast<std::size_t>(std::max<uint64_t>(ctx.settings.batch_ops, 1));
}

Ids slice(const Ids& ids, std::size_t from, std::size_t len) {
  return Ids(ids.begin() + static_cast<std::ptrdiff_t>(from),
             ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), from + len)));
}

std::expected<void, RunError> delete_removed(AccountJob& job, model::Collection c, const Ids& deleted,
                                             std::stop_token st) {
  Context& ctx = *job.context;
  const std::size_t n = chunk_size(ctx);
  for (std::size_t i = 0; i < deleted.size(); i += n) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    auto chunk = std::make_shared<Ids>(slice(deleted, i, n));
    auto target = ctx.target;
    const uint32_t account = job.account_id;
    WriteAttempts attempts;
    auto r = ctx.retry(
        [&] {
          return ctx.write_with_timeout<void>(
              attempts, 0, [target, account, c, chunk] { return target->delete_objects(account, c, *chunk); }, st);
        },
        st);
    if (!r) return std::unexpected(RunError::store(std::move(r.error())));
    ctx.add(stats::Counter::ObjectsDeleted, chunk->size());
  }
  return {};
}

std::expected<void, RunError> sequential_pass(AccountJob& job, model::Collection c, const Ids& ids, WriteMode mode,
                                              std::stop_token st) {
  const std::size_t n = chunk_size(*job.context);
  for (std::size_t i = 0; i < ids.size(); i += n) {
    auto page = read_page(job, c, slice(ids, i, n), st);
    if (!page) return std::unexpected(std::move(page.error()));
    if (auto r = write_page(job, std::move(*page), mode, st); !r) return r;
  }
  return {};
}

// Changed file nodes are held until all are read, so that every folder is
// written before the nodes it holds.
std::expected<void, RunError> file_path(AccountJob& job, const model::CollectionChanges& changes,
                                        std::stop_token st) {
  const auto c = model::Collection::FileNode;
  Ids ids = changes.inserted;
  ids.insert(ids.end(), changes.updated.begin(), changes.updated.end());
  ids = sorted_unique(std::move(ids));
  std::vector<model::SourceObject> folders;
  std::vector<model::SourceObject> files;
  const std::size_t n = chunk_size(*job.context);
  for (std::size_t i = 0; i < ids.size(); i += n) {
    auto page = read_page(job, c, slice(ids, i, n), st);
    if (!page) return std::unexpected(std::move(page.error()));
    for (auto& o : page->objects) (o.has_content ? files : folders).push_back(std::move(o));
  }
  if (auto r = write_folders(job, std::move(folders), WriteMode::Present, st); !r) return r;
  return write_page(job, Page{c, std::move(files)}, WriteMode::Present, st);
}

using ChunkResult = std::expected<void, RunError>;

// The e-mails of both passes through up to --account-split writer tasks,
// each reading its own chunk of ids before writing it.
std::expected<void, RunError> email_path(AccountJob& job, const Ids& inserted, const Ids& updated,
                                         std::stop_token st) {
  Context& ctx = *job.context;
  const auto c = model::Collection::Email;
  const std::size_t limit = static_cast<std::size_t>(ctx.settings.account_split);
  const std::size_t n = chunk_size(ctx);
  rt::TaskSet<ChunkResult> writers;
  Context* cp = &ctx;
  const uint32_t account = job.account_id;

  auto collect = [](rt::TaskSet<ChunkResult>::Result r) -> ChunkResult {
    if (!r) return std::unexpected(r.error().is_cancelled() ? RunError::interrupted() : RunError::worker(r.error().text()));
    return std::move(*r);
  };

  ChunkResult outcome;
  bool stopped = false;
  for (const auto& [ids, mode] : {std::pair{&inserted, WriteMode::Present}, std::pair{&updated, WriteMode::MaybePresent}}) {
    for (std::size_t i = 0; i < ids->size() && outcome && !stopped; i += n) {
      if (ctx.shutdown_requested()) {
        stopped = true;
        break;
      }
      std::optional<rt::Permit> permit;
      while (outcome) {
        while (auto done = writers.try_join_next())
          if (auto r = collect(std::move(*done)); !r && outcome) outcome = std::move(r);
        if (!outcome) break;
        permit = try_writer_slot(*ctx.write_slots, writers.size(), limit);
        if (permit) break;
        if (auto done = writers.join_next(st))
          if (auto r = collect(std::move(*done)); !r) outcome = std::move(r);
      }
      if (!outcome) break;
      writers.spawn([cp, account, c, mode, chunk = slice(*ids, i, n),
                     slot = std::move(*permit)](std::stop_token wst) mutable -> ChunkResult {
        AccountJob own;
        own.context = cp;
        own.account_id = account;
        auto page = read_listed(*cp, account, c, std::move(chunk), wst);
        ChunkResult r;
        if (!page) {
          r = std::unexpected(std::move(page.error()));
        } else {
          r = write_page(own, std::move(*page), mode, wst);
        }
        slot.release();
        return r;
      });
    }
  }
  // Wait for the writers. An error met before any interruption ends the
  // path at once (the writers still running are aborted); after an
  // interruption every writer is awaited and the first real error kept.
  bool interrupted = stopped || (!outcome && outcome.error().is_interrupted());
  std::optional<RunError> first_error;
  if (!outcome && !outcome.error().is_interrupted()) first_error = std::move(outcome.error());
  while (!first_error || interrupted) {
    auto done = writers.join_next(st);
    if (!done) break;
    auto r = collect(std::move(*done));
    if (r) continue;
    if (r.error().is_interrupted()) {
      interrupted = true;
    } else if (!first_error) {
      first_error = std::move(r.error());
    }
  }
  writers.shutdown();
  if (first_error) return std::unexpected(std::move(*first_error));
  if (interrupted || ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  return {};
}

}  // namespace

std::expected<bool, RunError> copy_collection(uint64_t from, AccountJob& job, model::Collection c,
                                              std::stop_token st) {
  Context& ctx = *job.context;
  auto source = ctx.source;
  const uint32_t account = job.account_id;
  auto changes = ctx.retry([&] { return source->changes_since(account, c, from); }, st);
  if (!changes) return std::unexpected(RunError::store(std::move(changes.error())));
  if (!*changes) return false;
  model::CollectionChanges& set = **changes;
  set.inserted = sorted_unique(std::move(set.inserted));
  set.updated = sorted_unique(std::move(set.updated));
  set.deleted = sorted_unique(std::move(set.deleted));
  if (auto r = delete_removed(job, c, set.deleted, st); !r) return std::unexpected(std::move(r.error()));
  const Ids updated_only = minus(set.updated, set.inserted);
  std::expected<void, RunError> copied;
  if (c == model::Collection::FileNode) {
    copied = file_path(job, set, st);
  } else if (c == model::Collection::Email && ctx.settings.account_split > 1) {
    copied = email_path(job, set.inserted, updated_only, st);
  } else {
    copied = sequential_pass(job, c, set.inserted, WriteMode::Present, st);
    if (copied) copied = sequential_pass(job, c, updated_only, WriteMode::MaybePresent, st);
  }
  if (!copied) return std::unexpected(std::move(copied.error()));
  return true;
}

}  // namespace migrate::orchestrator::job
