#include "migrate/orchestrator/blobs.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/executor.h"
#include "rt/notifier.h"
#include "rt/task_set.h"

namespace migrate::orchestrator::blobs {

namespace {

using TaskSet = rt::TaskSet<BlobTaskResult>;

struct CopyState {
  std::optional<RunError> error;
  std::vector<model::BlobHash> missing;
  std::vector<RetainedBlob> retained;
  uint64_t retained_bytes = 0;
  uint64_t retain_limit = 0;
  std::optional<rt::Permit> retained_reservation;
  std::vector<BlobRef> retry;
  std::size_t waiters = 0;

  void release_retained() {
    retained.clear();
    retained_bytes = 0;
    retained_reservation.reset();
  }
};

struct Claimed {
  uint64_t size = 0;
  BlobClaim claim;
};

class BlobCopy {
 public:
  BlobCopy(Context& ctx, uint64_t retain_limit, std::stop_token st) : ctx_(ctx), st_(std::move(st)) {
    state_.retain_limit = retain_limit;
  }

  std::expected<BlobCopyOutcome, RunError> run(std::vector<BlobRef> refs) {
    while (true) {
      if (auto early = cycle(std::move(refs))) return std::unexpected(std::move(*early));
      drain();
      if (!state_.error && !state_.retry.empty()) {
        refs = std::move(state_.retry);
        state_.retry.clear();
        continue;
      }
      if (state_.error) {
        state_.release_retained();
        return std::unexpected(std::move(*state_.error));
      }
      std::sort(state_.missing.begin(), state_.missing.end());
      BlobCopyOutcome out;
      out.missing = std::move(state_.missing);
      out.retained = std::move(state_.retained);
      out.retained_reservation = std::move(state_.retained_reservation);
      return out;
    }
  }

 private:
  // One cycle up to the end of scheduling. An error answered here ends the
  // call at once (the task set is dropped with the call).
  std::optional<RunError> cycle(std::vector<BlobRef> refs) {
    std::stable_sort(refs.begin(), refs.end(), [](const BlobRef& a, const BlobRef& b) { return a.hash < b.hash; });
    refs.erase(std::unique(refs.begin(), refs.end(), [](const BlobRef& a, const BlobRef& b) { return a.hash == b.hash; }),
               refs.end());
    std::vector<model::BlobHash> check;
    std::vector<Claimed> claimed;
    for (const auto& ref : refs) {
      auto c = ctx_.blob_limits.in_flight->claim(ref.hash);
      if (auto* reader = std::get_if<1>(&c)) {
        ++state_.waiters;
        spawn([reader = std::move(*reader), hash = ref.hash, size = ref.size](std::stop_token st) mutable {
          return BlobTaskResult(Waited{wait_outcome(reader, st), hash, size});
        });
      } else {
        check.push_back(ref.hash);
        claimed.push_back(Claimed{ref.size, std::move(std::get<0>(c))});
      }
    }
    if (claimed.empty()) return std::nullopt;
    auto answers = ctx_.retry([&] { return ctx_.target->blobs_exist(check); }, st_);
    if (!answers) return RunError::store(std::move(answers.error()));
    if (answers->size() != check.size()) {
      return RunError::store(model::Error(
          model::ErrorClass::Account,
          fmt::format("target answered {} blob existence checks for {} hashes", answers->size(), check.size())));
    }
    std::size_t i = 0;
    for (; i < claimed.size(); ++i) {
      auto& entry = claimed[i];
      if ((*answers)[i]) {
        entry.claim.finish(BlobOutcome::Stored);
        continue;
      }
      if (ctx_.shutdown_requested()) return RunError::interrupted();  // remaining claims drop with `claimed`
      const uint32_t units = memory_units(entry.size, ctx_.blob_limits.memory_budget);
      auto reservation = wait_for(*ctx_.blob_limits.memory, units, /*may_release_retained=*/true);
      if (!reservation || state_.error) break;
      auto slot = wait_for(*ctx_.blob_limits.copy_slots, 1, false);
      if (!slot || state_.error) break;
      spawn([policy = ctx_.settings.retry, source = ctx_.source, target = ctx_.target, slot = std::move(*slot),
             claim = std::move(entry.claim), reservation = std::move(*reservation),
             hash = claim_hash(entry)](std::stop_token st) mutable {
        return copy_one_blob(policy, *source, *target, std::move(slot), std::move(claim), std::move(reservation),
                             hash, st);
      });
    }
    claimed.clear();  // releases every claim not scheduled
    return std::nullopt;
  }

  static model::BlobHash claim_hash(const Claimed& c) { return c.claim.hash(); }

  // Takes `n` permits of `sem`, applying finished tasks while it waits. None
  // when the semaphore is closed or an error got recorded while waiting.
  std::optional<rt::Permit> wait_for(rt::Semaphore& sem, std::size_t n, bool may_release_retained) {
    // Woken when permits come back or a task ends.
    rt::Notifier notifier;
    auto on_permits = sem.subscribe(notifier);
    auto on_tasks = set_.subscribe(notifier);
    while (true) {
      const uint64_t seen = notifier.epoch();
      auto permit = sem.try_acquire(n);
      if (!permit && permit.error() == rt::SemaphoreError::NoPermits && may_release_retained &&
          state_.retained_reservation) {
        state_.release_retained();
        permit = sem.try_acquire(n);
      }
      if (permit) return std::move(*permit);
      if (permit.error() == rt::SemaphoreError::Closed) return std::nullopt;
      if (auto done = set_.try_join_next()) {
        apply(std::move(*done));
        if (state_.error) return std::nullopt;
        continue;
      }
      if (set_.empty()) return wrap(sem.acquire(n, st_));
      notifier.wait(seen, st_);
    }
  }

  static std::optional<rt::Permit> wrap(std::expected<rt::Permit, rt::SemaphoreError> p) {
    if (!p) return std::nullopt;
    return std::move(*p);
  }

  template <class F>
  void spawn(F body) {
    set_.spawn([body = std::move(body)](std::stop_token st) mutable -> BlobTaskResult { return body(st); });
  }

  void drain() {
    rt::Notifier notifier;
    auto sub = set_.subscribe(notifier);
    while (!set_.empty()) {
      if (state_.retained_reservation && set_.size() == state_.waiters) {
        const uint64_t seen = notifier.epoch();
        if (auto done = set_.try_join_next()) {
          apply(std::move(*done));
          continue;
        }
        if (!notifier.wait_for(seen, std::chrono::milliseconds(50), st_)) state_.release_retained();
        continue;
      }
      if (auto done = set_.join_next(st_)) apply(std::move(*done));
    }
  }

  void apply(TaskSet::Result result) {
    if (!result) {
      if (result.error().is_cancelled()) return;
      fail(RunError::worker(result.error().text()));
      return;
    }
    std::visit(
        [&](auto& r) {
          using T = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<T, Copied>) {
            const uint64_t len = r.bytes ? r.bytes->size() : 0;
            ctx_.add(stats::Counter::BlobsCopied, 1);
            ctx_.add(stats::Counter::BlobBytes, len);
            retain(std::move(r), len);
          } else if constexpr (std::is_same_v<T, Missing>) {
            state_.missing.push_back(r.hash);
          } else if constexpr (std::is_same_v<T, Waited>) {
            if (state_.waiters > 0) --state_.waiters;
            if (r.outcome == BlobOutcome::Missing) {
              state_.missing.push_back(r.hash);
            } else if (r.outcome == BlobOutcome::None) {
              state_.retry.push_back(BlobRef{r.hash, r.size});
            }
          } else {
            fail(RunError::store(std::move(r.error)));
          }
        },
        *result);
  }

  void retain(Copied copied, uint64_t len) {
    const uint64_t total = state_.retained_bytes + len < state_.retained_bytes ? UINT64_MAX : state_.retained_bytes + len;
    if (total > state_.retain_limit) return;  // reservation and bytes dropped here
    const uint32_t needed = memory_units(len, ctx_.blob_limits.memory_budget);
    if (needed > copied.reservation.count()) {
      auto more = ctx_.blob_limits.memory->try_acquire(needed - copied.reservation.count());
      if (!more) return;
      copied.reservation.merge(std::move(*more));
    }
    state_.retained_bytes = total;
    state_.retained.push_back(RetainedBlob{copied.hash, std::move(copied.bytes)});
    if (state_.retained_reservation) {
      state_.retained_reservation->merge(std::move(copied.reservation));
    } else {
      state_.retained_reservation.emplace(std::move(copied.reservation));
    }
  }

  void fail(RunError error) {
    if (state_.error) return;
    state_.error.emplace(std::move(error));
    set_.abort_all();
  }

  Context& ctx_;
  std::stop_token st_;
  CopyState state_;
  // Declared last: dropping the call aborts and joins its tasks first.
  TaskSet set_;
};

}  // namespace

std::expected<BlobCopyOutcome, RunError> copy_blobs(Context& ctx, std::vector<BlobRef> refs, uint64_t retain_limit,
                                                    std::stop_token st) {
  if (refs.empty()) return BlobCopyOutcome{};
  BlobCopy copy(ctx, retain_limit, std::move(st));
  return copy.run(std::move(refs));
}

std::expected<std::vector<model::BlobHash>, RunError> copy_blobs_discarding(Context& ctx, std::vector<BlobRef> refs,
                                                                           std::stop_token st) {
  auto outcome = copy_blobs(ctx, std::move(refs), 0, std::move(st));
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return std::move(outcome->missing);
}

}  // namespace migrate::orchestrator::blobs
