#include "rt/notifier.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "rt/cancelled.h"

namespace rt {

// Checked in every build: a Subscription that outlives its Notifier would
// later write into freed memory.
Notifier::~Notifier() {
  std::lock_guard lock(mutex_);
  if (subscriptions_ != 0) {
    std::fputs("rt::Notifier destroyed while a Subscription on it is alive\n", stderr);
    std::abort();
  }
}

std::uint64_t Notifier::epoch() const {
  std::lock_guard lock(mutex_);
  return epoch_;
}

void Notifier::notify() {
  {
    std::lock_guard lock(mutex_);
    ++epoch_;
  }
  cv_.notify_all();
}

void Notifier::wait(std::uint64_t seen, std::stop_token st) {
  std::unique_lock lock(mutex_);
  if (!cv_.wait(lock, st, [&] { return epoch_ != seen; })) throw Cancelled{};
}

bool Notifier::wait_until(std::uint64_t seen, std::chrono::steady_clock::time_point deadline,
                          std::stop_token st) {
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    wait(seen, std::move(st));
    return true;
  }
  std::unique_lock lock(mutex_);
  if (cv_.wait_until(lock, st, deadline, [&] { return epoch_ != seen; })) return true;
  if (st.stop_requested()) throw Cancelled{};
  return false;
}

Subscription::Subscription(Subscription&& other) noexcept
    : list_(std::move(other.list_)), notifier_(std::exchange(other.notifier_, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    list_ = std::move(other.list_);
    notifier_ = std::exchange(other.notifier_, nullptr);
  }
  return *this;
}

Subscription::~Subscription() { reset(); }

void Subscription::reset() {
  Notifier* notifier = std::exchange(notifier_, nullptr);
  if (notifier == nullptr) return;
  if (auto list = list_.lock()) list->remove(notifier);
  list_.reset();
  std::lock_guard lock(notifier->mutex_);
  --notifier->subscriptions_;
}

Subscription NotifyList::subscribe(const std::shared_ptr<NotifyList>& list, Notifier& notifier) {
  {
    std::lock_guard lock(list->mutex_);
    list->notifiers_.push_back(&notifier);
  }
  {
    std::lock_guard lock(notifier.mutex_);
    ++notifier.subscriptions_;
  }
  return Subscription(list, &notifier);
}

void NotifyList::notify_all() {
  // Holding the list's lock while notifying keeps a notifier alive: its
  // Subscription cannot finish unregistering until this returns.
  std::lock_guard lock(mutex_);
  for (Notifier* n : notifiers_) n->notify();
}

void NotifyList::remove(Notifier* notifier) {
  std::lock_guard lock(mutex_);
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it != notifiers_.end()) notifiers_.erase(it);
}

}  // namespace rt
