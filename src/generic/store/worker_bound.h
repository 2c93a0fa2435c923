// WorkerBound: the worker pool of a store, as a bound rather than threads.
// Blocking store work runs on the caller's thread while it holds one of the
// bound's permits, so at most `size` jobs of the store run at once and the
// rest wait in line, first come first served.
//
// The bound is re-entrant: a job entered from within a job of the same bound
// on the same thread (a scan callback reading the same store) runs at once
// without a second permit, as a worker thread runs the jobs it waits for; so
// nested jobs cannot wait on permits their own callers hold.
//
//   generic::store::WorkerBound bound(4);
//   auto hold = bound.enter(stop);        // waits for a permit
//   if (!hold) return closed_error();     // the bound was closed
//   ... blocking work; `hold` gives the permit back when it goes ...
//
// A stop of `stop` while waiting throws rt::Cancelled (caught only by the
// task wrapper); nothing is taken then. Exceptions of the job itself are not
// caught here: a programming error reaches the task wrapper as such.
//
// REQUIRES: a Hold is destroyed on the thread that entered it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <stop_token>
#include <utility>
#include <vector>

#include "rt/semaphore.h"

namespace generic::store {

class WorkerBound {
 public:
  explicit WorkerBound(std::size_t size) : size_(size), permits_(size) {}
  WorkerBound(const WorkerBound&) = delete;
  WorkerBound& operator=(const WorkerBound&) = delete;

  // A job's place in the bound: its permit (none when nested) and the mark
  // that makes nested entries on this thread free. Movable.
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept
        : bound_(std::exchange(other.bound_, nullptr)), permit_(std::move(other.permit_)) {}
    Hold& operator=(Hold&& other) noexcept {
      if (this != &other) {
        release();
        bound_ = std::exchange(other.bound_, nullptr);
        permit_ = std::move(other.permit_);
      }
      return *this;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }

    // Whether this hold took a permit (false for a nested entry).
    bool holds_permit() const { return permit_.count() > 0; }

    // Ends the job's place now: gives the permit back and clears the mark.
    void release() {
      if (bound_ == nullptr) return;
      auto& marks = entered();
      // The last mark of this bound: holds normally end in reverse order.
      auto it = std::find(marks.rbegin(), marks.rend(), bound_);
      if (it != marks.rend()) marks.erase(std::next(it).base());
      bound_ = nullptr;
      permit_.release();
    }

   private:
    friend class WorkerBound;
    Hold(const WorkerBound* bound, rt::Permit permit) : bound_(bound), permit_(std::move(permit)) {
      entered().push_back(bound_);
    }
    const WorkerBound* bound_ = nullptr;
    rt::Permit permit_;
  };

  // Takes a permit, waiting in line, unless this thread already runs a job
  // of this bound. Fails with Closed once close() was called.
  std::expected<Hold, rt::SemaphoreError> enter(std::stop_token stop = {}) {
    if (inside()) return Hold(this, rt::Permit());
    auto permit = permits_.acquire(1, std::move(stop));
    if (!permit) return std::unexpected(permit.error());
    return Hold(this, std::move(*permit));
  }

  // Whether the calling thread runs a job of this bound right now.
  bool inside() const {
    const auto& marks = entered();
    return std::find(marks.begin(), marks.end(), this) != marks.end();
  }

  std::size_t size() const { return size_; }
  std::size_t available() const { return permits_.available_permits(); }
  void close() { permits_.close(); }

 private:
  // The bounds whose jobs the calling thread runs, innermost last.
  static std::vector<const WorkerBound*>& entered() {
    static thread_local std::vector<const WorkerBound*> marks;
    return marks;
  }

  std::size_t size_;
  rt::Semaphore permits_;
};

}  // namespace generic::store
