// The per-run context every orchestrator step receives: settings, shared
// handles (source, target, state database, settings mapping engine, shutdown
// flag), the run-wide
// limits (write slots, blob copy limits, source read pacing), the run's
// counters and its id. The run loop builds one per run and shares it by
// reference counting with every task of the run.
//
// All fields but the counters are fixed once the context is built.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "migrate/orchestrator/blob_limits.h"
#include "migrate/orchestrator/clock.h"
#include "migrate/orchestrator/rate.h"
#include "migrate/orchestrator/retry.h"
#include "migrate/orchestrator/run_settings.h"
#include "migrate/orchestrator/stats.h"
#include "migrate/orchestrator/steps.h"
#include "migrate/orchestrator/write_pool.h"
#include "migrate/orchestrator/run_error.h"
#include "mapping/engine.h"
#include "migrate/orchestrator/shutdown_flag.h"
#include "model/comparison_rules.h"
#include "model/report_item.h"
#include "model/source.h"
#include "model/target.h"
#include "rt/cancelled.h"
#include "rt/semaphore.h"
#include "state/sqlite/state_db.h"

namespace migrate::orchestrator {

// The log target of the orchestrator's run loop and passes.
inline constexpr std::string_view kLogTarget = "migrate::orchestrator";

// The time limit of a target write: the larger of the configured write
// time-out and one second per 1,000,000 bytes.
std::chrono::milliseconds write_limit(std::chrono::milliseconds write_timeout, uint64_t bytes);

// "a target operation did not finish within {:.3} seconds: ...", class
// transient error.
model::Error write_timeout_error(std::chrono::milliseconds limit);

// The target write attempts of one caller (one batch write, one chunk of
// deletions): remembers the last attempt that ran past its time limit, so
// that the next one starts only after it ended.
class WriteAttempts {
 public:
  // Returns once the last timed-out attempt has ended (at once when there is
  // none). Throws rt::Cancelled when `st` fires first.
  void wait_for_abandoned(std::stop_token st);

 private:
  friend class Context;
  struct Attempt {
    std::mutex mutex;
    std::condition_variable_any cv;
    bool ended = false;  // guarded by mutex
  };
  std::shared_ptr<Attempt> abandoned_;
};

class Context {
 public:
  struct Handles {
    std::shared_ptr<model::Source> source;
    std::shared_ptr<model::Target> target;
    std::shared_ptr<state::sqlite::StateDb> state;
    ShutdownFlag shutdown;
    // Defaults to the stand-ins of PassSteps.
    std::shared_ptr<PassSteps> steps;
    // The run's settings converter; none where no step of the run converts
    // settings.
    std::shared_ptr<mapping::Engine> engine = nullptr;
    // The readings of stored values the verification compares objects by
    // (model/comparison_rules.h); none where the run verifies nothing.
    std::shared_ptr<const model::ComparisonRules> comparison = nullptr;
    // Clear when the target shares the source's blob store: the account jobs
    // then copy no blobs and hand no blob contents to the target.
    bool copies_blobs = true;
  };

  Context(RunSettings settings, int64_t run_id, std::vector<int64_t> interrupted_runs, Handles handles);
  // Waits for the target writes still running on the helper threads.
  ~Context();

  const RunSettings settings;
  const std::vector<int64_t> interrupted_runs;
  const std::shared_ptr<model::Source> source;
  const std::shared_ptr<model::Target> target;
  const std::shared_ptr<state::sqlite::StateDb> state;
  const std::shared_ptr<mapping::Engine> engine;
  const std::shared_ptr<const model::ComparisonRules> comparison;
  const bool copies_blobs;
  const ShutdownFlag shutdown;
  const std::shared_ptr<PassSteps> steps;
  const blobs::BlobCopyLimits blob_limits;
  // max(write slots, 1) permits shared by every account job of the run.
  const std::shared_ptr<rt::Semaphore> write_slots;
  const std::shared_ptr<rate::RateLimiter> rate_limiter;
  stats::RunStats stats;
  const int64_t run_id;

  bool shutdown_requested() const { return shutdown.is_requested(); }
  void add(stats::Counter c, uint64_t n) { stats.add(c, n); }

  // Records the items as report rows of this run (each for `account`) and
  // adds the rows inserted to `issues` and the error rows among them to
  // `errors`. An empty list sends nothing.
  std::expected<void, RunError> record_reports(std::vector<model::ReportItem> items,
                                               std::optional<uint32_t> account, std::stop_token st = {});

  // The number of accounts in phase error.
  std::expected<uint64_t, RunError> count_failed_accounts(std::stop_token st = {});

  // Runs `op` under the run's retry policy.
  template <class F>
  auto retry(F&& op, std::stop_token st) const {
    return retry::with_retry(settings.retry, std::forward<F>(op), std::move(st));
  }

  // Runs a target operation on one of the run's write helper threads and
  // waits for it at most the write limit for `bytes`; past it the caller
  // stops waiting and the answer is the transient time-out error, while the
  // operation runs on to its end. A caller passes the same `attempts` to
  // every attempt of one write and to the checks its retry makes: each call
  // first waits until the caller's last timed-out attempt has ended, so a
  // retry never overlaps it. Throws rt::Cancelled when `st` fires while
  // waiting.
  // REQUIRES: `op` owns or shares (shared_ptr) everything it uses: an
  // abandoned operation may outlive the caller.
  template <class T>
  model::Result<T> write_with_timeout(WriteAttempts& attempts, uint64_t bytes, std::function<model::Result<T>()> op,
                                      std::stop_token st = {}) const;

 private:
  // Last member: destroyed first, it waits for the writes still running.
  const std::unique_ptr<WritePool> write_pool_;
};

template <class T>
model::Result<T> Context::write_with_timeout(WriteAttempts& attempts, uint64_t bytes,
                                             std::function<model::Result<T>()> op, std::stop_token st) const {
  struct Pending : WriteAttempts::Attempt {
    std::optional<model::Result<T>> result;  // guarded by mutex
  };
  attempts.wait_for_abandoned(st);
  const auto limit = write_limit(settings.write_timeout, bytes);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pending = std::make_shared<Pending>();
  write_pool_->submit([pending, op = std::move(op)]() mutable {
    auto r = op();
    {
      std::lock_guard lock(pending->mutex);
      pending->result.emplace(std::move(r));
      pending->ended = true;
    }
    pending->cv.notify_all();
  });
  std::unique_lock lock(pending->mutex);
  pending->cv.wait_until(lock, st, deadline, [&] { return pending->ended; });
  if (pending->ended) return std::move(*pending->result);
  lock.unlock();
  attempts.abandoned_ = pending;
  if (st.stop_requested()) throw rt::Cancelled{};
  return std::unexpected(write_timeout_error(limit));
}

}  // namespace migrate::orchestrator
