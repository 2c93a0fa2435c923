// A single-value hand-over from one sender to one receiver, typically the
// reply to a job handed to another thread.
//
// The sender delivers at most one value. Destroying it without sending
// closes the slot, and the receiver gets nullopt instead of waiting forever.
// Destroying the receiver makes a later send() fail (the value is dropped).
//
// Thread-safe between the two ends; each end is used by one thread at a time.
#pragma once

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "rt/cancelled.h"
#include "rt/notifier.h"
#include "rt/try_recv_error.h"

namespace rt {

namespace detail {

template <class T>
struct OneShotState {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::optional<T> value;
  bool sender_done = false;  // sent, or the sender went away
  bool receiver_alive = true;
  NotifyList notify;
};

}  // namespace detail

template <class T>
class OneShotReceiver;

template <class T>
class OneShotSender {
 public:
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      finish(std::nullopt);
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneShotSender(const OneShotSender&) = delete;
  OneShotSender& operator=(const OneShotSender&) = delete;
  ~OneShotSender() { finish(std::nullopt); }

  // Delivers `value`. False when the receiver is gone (the value is dropped)
  // or a value was already sent through this sender.
  bool send(T value) { return finish(std::optional<T>(std::move(value))); }

  // True once the receiver is gone.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> oneshot();
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}

  bool finish(std::optional<T> value) {
    if (!state_) return false;
    std::shared_ptr<detail::OneShotState<T>> state = std::move(state_);
    state_.reset();
    bool delivered = false;
    {
      std::lock_guard lock(state->mutex);
      if (state->receiver_alive && value) {
        state->value = std::move(value);
        delivered = true;
      }
      state->sender_done = true;
    }
    state->cv.notify_all();
    state->notify.notify_all();
    return delivered;
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneShotReceiver(const OneShotReceiver&) = delete;
  OneShotReceiver& operator=(const OneShotReceiver&) = delete;
  ~OneShotReceiver() { drop(); }

  // Waits for the value. nullopt when the sender went away without sending
  // (or the value was already taken). Throws rt::Cancelled when `st` fires
  // while waiting. REQUIRES: not a moved-from receiver.
  std::optional<T> recv(std::stop_token st = {}) {
    std::unique_lock lock(state_->mutex);
    if (!state_->cv.wait(lock, st, [&] { return state_->sender_done; })) throw Cancelled{};
    return std::exchange(state_->value, std::nullopt);
  }

  // The value if it has arrived; Empty while the sender may still send,
  // Closed when it went away without a value (or the value was taken).
  std::expected<T, TryRecvError> try_recv() {
    std::lock_guard lock(state_->mutex);
    if (!state_->sender_done) return std::unexpected(TryRecvError::Empty);
    if (!state_->value) return std::unexpected(TryRecvError::Closed);
    return *std::exchange(state_->value, std::nullopt);
  }

  // Bumps `notifier` when the value arrives or the sender goes away.
  Subscription subscribe(Notifier& notifier) const {
    return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
  }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> oneshot();
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}

  void drop() {
    if (!state_) return;
    std::optional<T> dropped;  // destroyed outside the lock
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->value);
    }
    state_.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot() {
  auto state = std::make_shared<detail::OneShotState<T>>();
  return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace rt
