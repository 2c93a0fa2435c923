// A latest-value cell with change notification.
//
// watch(initial) gives one WatchSender and one WatchReceiver. The cell holds
// one value and a version counter that starts at 0 and grows by one with
// every send(). Each receiver remembers the version it has seen; changed()
// waits until the cell's version differs from it. Intermediate values may be
// skipped: a receiver only ever sees the latest one.
//
// Closing: when the sender is destroyed the cell is closed and waiting
// receivers wake up; a receiver that finds a version it has not seen still
// gets it first. WatchReceiver copies share the cell and start from the
// copied receiver's seen version; the sender can tell when no receiver is
// left.
//
// Thread-safe; each end object is used by one thread at a time.
// REQUIRES: T is copyable (receivers read copies of the value).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "rt/cancelled.h"
#include "rt/notifier.h"

namespace rt {

namespace detail {

template <class T>
struct WatchState {
  explicit WatchState(T initial) : value(std::move(initial)) {}
  std::mutex mutex;
  std::condition_variable_any cv;
  T value;
  std::uint64_t version = 0;
  bool closed = false;  // the sender is gone
  std::size_t receivers = 1;
  NotifyList notify;
};

}  // namespace detail

template <class T>
class WatchSender;
template <class T>
class WatchReceiver;
template <class T>
std::pair<WatchSender<T>, WatchReceiver<T>> watch(T initial);

template <class T>
class WatchReceiver {
 public:
  WatchReceiver(const WatchReceiver& other) : state_(other.state_), seen_(other.seen_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->receivers;
    }
  }
  WatchReceiver(WatchReceiver&& other) noexcept : state_(std::move(other.state_)), seen_(other.seen_) {}
  WatchReceiver& operator=(const WatchReceiver& other) {
    if (this != &other) *this = WatchReceiver(other);
    return *this;
  }
  WatchReceiver& operator=(WatchReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
      seen_ = other.seen_;
    }
    return *this;
  }
  ~WatchReceiver() { drop(); }

  // A copy of the current value; does not mark it seen.
  T get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }

  // A copy of the current value, marking its version seen.
  T get_and_mark_seen() {
    std::lock_guard lock(state_->mutex);
    seen_ = state_->version;
    return state_->value;
  }

  // The cell's current version, and the version this receiver has seen.
  std::uint64_t version() const {
    std::lock_guard lock(state_->mutex);
    return state_->version;
  }
  std::uint64_t seen_version() const { return seen_; }

  bool has_changed() const { return version() != seen_; }

  // Waits until the cell holds a version this receiver has not seen, marks
  // it seen and returns true; returns false when the sender went away with
  // no unseen version left. Throws rt::Cancelled when `st` fires while
  // waiting.
  bool changed(std::stop_token st = {}) {
    std::unique_lock lock(state_->mutex);
    if (!state_->cv.wait(lock, st, [&] { return state_->version != seen_ || state_->closed; })) throw Cancelled{};
    if (state_->version == seen_) return false;
    seen_ = state_->version;
    return true;
  }

  // True once the sender is gone.
  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->closed;
  }

  // Bumps `notifier` on every send and when the sender goes away.
  Subscription subscribe(Notifier& notifier) const {
    return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
  }

 private:
  template <class U>
  friend class WatchSender;
  template <class U>
  friend std::pair<WatchSender<U>, WatchReceiver<U>> watch(U initial);
  WatchReceiver(std::shared_ptr<detail::WatchState<T>> state, std::uint64_t seen)
      : state_(std::move(state)), seen_(seen) {}

  void drop() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      --state_->receivers;
    }
    state_.reset();
  }

  std::shared_ptr<detail::WatchState<T>> state_;
  std::uint64_t seen_ = 0;
};

template <class T>
class WatchSender {
 public:
  WatchSender(WatchSender&&) noexcept = default;
  WatchSender& operator=(WatchSender&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  WatchSender(const WatchSender&) = delete;
  WatchSender& operator=(const WatchSender&) = delete;
  ~WatchSender() { drop(); }

  // Replaces the value, moves the version on and wakes every receiver.
  // Stores the value even when no receiver is left.
  void send(T value) {
    {
      std::lock_guard lock(state_->mutex);
      std::swap(state_->value, value);  // the old value dies outside the lock
      ++state_->version;
    }
    state_->cv.notify_all();
    state_->notify.notify_all();
  }

  T get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }

  std::uint64_t version() const {
    std::lock_guard lock(state_->mutex);
    return state_->version;
  }

  std::size_t receiver_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivers;
  }

  // True when no receiver is left.
  bool is_closed() const { return receiver_count() == 0; }

  // A new receiver that has seen the current version.
  WatchReceiver<T> subscribe() const {
    std::lock_guard lock(state_->mutex);
    ++state_->receivers;
    return WatchReceiver<T>(state_, state_->version);
  }

 private:
  template <class U>
  friend std::pair<WatchSender<U>, WatchReceiver<U>> watch(U initial);
  explicit WatchSender(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)) {}

  void drop() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->cv.notify_all();
    state_->notify.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::WatchState<T>> state_;
};

template <class T>
std::pair<WatchSender<T>, WatchReceiver<T>> watch(T initial) {
  auto state = std::make_shared<detail::WatchState<T>>(std::move(initial));
  return {WatchSender<T>(state), WatchReceiver<T>(state, 0)};
}

}  // namespace rt
