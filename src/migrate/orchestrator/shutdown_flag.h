// The shared state of an orderly shutdown: the "shutdown requested" flag with
// its wake-up of every waiter, and whether an operator prompt is open (then a
// termination signal ends the process at once).
//
// A handle: copies share one state object, which lives as long as its last
// holder. request() is called only by the signal watcher; the orchestrator
// tests is_requested() between units of work and waits with wait() or
// through the underlying rt::ShutdownFlag (subscribe, wait_for).
#pragma once

#include <atomic>
#include <memory>
#include <stop_token>

#include "rt/shutdown_flag.h"

namespace migrate::orchestrator {

class PromptGuard;

class ShutdownFlag {
 public:
  ShutdownFlag();

  // Sets the flag, then wakes every waiter. Set once, never cleared.
  void request();
  bool is_requested() const;

  // Returns once a shutdown was requested (at once when it already was).
  // Throws rt::Cancelled when `st` fires first.
  void wait(std::stop_token st) const;

  // Marks an operator prompt as open for the guard's lifetime.
  [[nodiscard]] PromptGuard prompt_guard() const;
  bool prompt_open() const;

  // The underlying flag, for select-like waits.
  const rt::ShutdownFlag& flag() const;

 private:
  friend class PromptGuard;
  struct Shared {
    rt::ShutdownFlag requested;
    std::atomic<bool> prompt_open{false};
  };
  std::shared_ptr<Shared> shared_;
};

// Holds the prompt open; releasing it clears the mark. Guards are not
// counted: at most one prompt is open at a time.
class PromptGuard {
 public:
  PromptGuard(PromptGuard&& other) noexcept : shared_(std::move(other.shared_)) {}
  PromptGuard& operator=(PromptGuard&&) = delete;
  ~PromptGuard();

 private:
  friend class ShutdownFlag;
  explicit PromptGuard(std::shared_ptr<ShutdownFlag::Shared> shared);
  std::shared_ptr<ShutdownFlag::Shared> shared_;
};

}  // namespace migrate::orchestrator
