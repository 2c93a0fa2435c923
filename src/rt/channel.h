// Multi-producer, single-consumer queues, bounded or unbounded.
//
// bounded_channel(cap) holds at most `cap` queued items: send() waits for a
// free place. unbounded_channel() never makes a sender wait. Both give a
// Sender (copyable: one per producer) and a Receiver (movable, one consumer).
//
// Closing:
// - When every Sender is gone, the receiver still gets every queued item;
//   only then does recv() give nullopt (and recv_many() 0).
// - Receiver::close() (or destroying the Receiver) refuses further sends and
//   wakes senders waiting for a place; a failed send hands its value back.
//   After close() the receiver can still drain what was queued; destroying
//   it drops the queued items.
//
// Stopping: a send or receive that would wait throws rt::Cancelled when its
// std::stop_token fires. A send stopped while waiting for a place takes no
// place (the value is dropped with the exception), so the capacity it waited
// for stays free for the other senders. A call that can complete without
// waiting completes even when the token has already fired.
//
// Thread-safe: Senders may be used from many threads (send is const, one
// Sender object may be shared); the Receiver from one thread at a time.
// REQUIRES: no call on a moved-from Sender or Receiver (destruction and
// assignment excepted).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <utility>
#include <vector>

#include "rt/cancelled.h"
#include "rt/notifier.h"
#include "rt/try_recv_error.h"

namespace rt {

template <class T>
struct TrySendError {
  enum class Kind {
    Full,    // a bounded channel has no free place right now
    Closed,  // the receiver is gone or closed the channel
  };
  Kind kind;
  T value;  // the value that was not sent
};

namespace detail {

template <class T>
struct ChannelState {
  explicit ChannelState(std::optional<std::size_t> cap) : capacity(cap) {}

  std::mutex mutex;
  std::condition_variable_any receiver_cv;  // items arrived, or every sender left
  std::condition_variable_any sender_cv;    // a place freed up, or the receiver closed
  std::deque<T> queue;
  const std::optional<std::size_t> capacity;  // nullopt: unbounded
  std::size_t senders = 1;
  bool closed = false;  // the receiver closed or went away
  NotifyList notify;    // receiver-side notifiers

  bool has_place() const { return !capacity || queue.size() < *capacity; }
  bool drained_and_done() const { return queue.empty() && (senders == 0 || closed); }
};

}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) *this = Sender(other);
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { drop(); }

  // Queues `value`, waiting for a free place on a bounded channel. Gives the
  // value back when the receiver is gone or closed the channel (also when
  // that happens during the wait). Throws rt::Cancelled when `st` fires while
  // waiting. REQUIRES: not a moved-from Sender.
  std::expected<void, T> send(T value, std::stop_token st = {}) const {
    std::unique_lock lock(state_->mutex);
    if (!state_->closed && !state_->has_place()) {
      if (!state_->sender_cv.wait(lock, st, [&] { return state_->closed || state_->has_place(); }))
        throw Cancelled{};
    }
    if (state_->closed) return std::unexpected(std::move(value));
    state_->queue.push_back(std::move(value));
    lock.unlock();
    wake_receiver();
    return {};
  }

  // Queues `value` only when that needs no wait.
  std::expected<void, TrySendError<T>> try_send(T value) const {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) return std::unexpected(TrySendError<T>{TrySendError<T>::Kind::Closed, std::move(value)});
    if (!state_->has_place()) return std::unexpected(TrySendError<T>{TrySendError<T>::Kind::Full, std::move(value)});
    state_->queue.push_back(std::move(value));
    lock.unlock();
    wake_receiver();
    return {};
  }

  // True once the receiver is gone or closed the channel.
  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->closed;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t);
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded_channel();
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void wake_receiver() const {
    state_->receiver_cv.notify_all();
    state_->notify.notify_all();
  }

  void drop() {
    if (!state_) return;
    bool last;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) wake_receiver();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { drop(); }

  // The next item, waiting for one. nullopt once the channel is closed (every
  // sender gone, or close() called) and every queued item has been taken.
  // Throws rt::Cancelled when `st` fires while waiting.
  std::optional<T> recv(std::stop_token st = {}) {
    std::unique_lock lock(state_->mutex);
    wait_for_item(lock, st);
    if (state_->queue.empty()) return std::nullopt;
    T item = std::move(state_->queue.front());
    state_->queue.pop_front();
    lock.unlock();
    state_->sender_cv.notify_all();
    return item;
  }

  // The next item if one is queued; else Empty, or Closed when nothing more
  // can come.
  std::expected<T, TryRecvError> try_recv() {
    std::unique_lock lock(state_->mutex);
    if (state_->queue.empty())
      return std::unexpected(state_->drained_and_done() ? TryRecvError::Closed : TryRecvError::Empty);
    T item = std::move(state_->queue.front());
    state_->queue.pop_front();
    lock.unlock();
    state_->sender_cv.notify_all();
    return item;
  }

  // Waits for at least one item, then appends to `out` up to `max` of the
  // items queued at that moment, in order. Returns how many were appended;
  // 0 means closed and drained. REQUIRES: max >= 1 (max 0 returns 0 at once).
  // Throws rt::Cancelled when `st` fires while waiting.
  std::size_t recv_many(std::vector<T>& out, std::size_t max, std::stop_token st = {}) {
    if (max == 0) return 0;
    std::unique_lock lock(state_->mutex);
    wait_for_item(lock, st);
    std::size_t n = std::min(max, state_->queue.size());
    for (std::size_t i = 0; i < n; ++i) {
      out.push_back(std::move(state_->queue.front()));
      state_->queue.pop_front();
    }
    lock.unlock();
    if (n > 0) state_->sender_cv.notify_all();
    return n;
  }

  // Refuses further sends and wakes waiting senders (their sends fail with
  // the value). Items already queued can still be received. Idempotent.
  void close() {
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->sender_cv.notify_all();
  }

  // Items queued right now.
  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
  }

  // Bumps `notifier` whenever an item is queued and when the last sender
  // leaves.
  Subscription subscribe(Notifier& notifier) const {
    return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t);
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded_channel();
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void wait_for_item(std::unique_lock<std::mutex>& lock, std::stop_token& st) {
    if (!state_->queue.empty() || state_->drained_and_done()) return;
    if (!state_->receiver_cv.wait(lock, st, [&] { return !state_->queue.empty() || state_->drained_and_done(); }))
      throw Cancelled{};
  }

  void drop() {
    if (!state_) return;
    std::deque<T> dropped;  // destroyed outside the lock
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
      dropped.swap(state_->queue);
    }
    state_->sender_cv.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// A channel of at most `cap` queued items. REQUIRES: cap >= 1
// (std::invalid_argument otherwise, a programming error).
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t cap) {
  if (cap == 0) throw std::invalid_argument("bounded_channel capacity must be at least 1");
  auto state = std::make_shared<detail::ChannelState<T>>(cap);
  return {Sender<T>(state), Receiver<T>(state)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>(std::nullopt);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace rt
