#include "rt/semaphore.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "rt/cancelled.h"

namespace rt {

// One blocked acquire. Not in an anonymous namespace: Semaphore::State holds
// a list of them, and a class with external linkage must not hold a member
// whose type has internal linkage.
struct SemaphoreWaiter {
  std::size_t needed;
  bool granted = false;
};

struct Semaphore::State {
  mutable std::mutex mutex;
  std::condition_variable_any cv;
  std::size_t available = 0;
  bool closed = false;
  std::list<SemaphoreWaiter*> queue;  // first come, first served; waiters live on their own stacks
  NotifyList notify;         // bumped when permits come back and on close

  // Grants permits to the waiters at the head of the queue while the free
  // permits cover them. True when any waiter was granted.
  bool grant_locked() {
    bool any = false;
    while (!queue.empty() && queue.front()->needed <= available) {
      available -= queue.front()->needed;
      queue.front()->granted = true;
      queue.pop_front();
      any = true;
    }
    return any;
  }

  // Adds `n` permits. With `checked`, passing kMaxPermits is a programming
  // error; permits given back by a Permit are added saturated instead (they
  // were counted out of this semaphore, and a destructor must not throw).
  void give_back(std::size_t n, bool checked) {
    bool woke;
    {
      std::lock_guard lock(mutex);
      if (n > kMaxPermits - available) {
        if (checked) throw std::logic_error("semaphore permit count overflow");
        n = kMaxPermits - available;
      }
      available += n;
      woke = grant_locked();
    }
    if (woke) cv.notify_all();
    notify.notify_all();
  }
};

Semaphore::Semaphore(std::size_t permits) : state_(std::make_shared<State>()) {
  if (permits > kMaxPermits) throw std::logic_error("semaphore permit count overflow");
  state_->available = permits;
}

std::expected<Permit, SemaphoreError> Semaphore::acquire(std::size_t n, std::stop_token st) {
  std::shared_ptr<State> s = state_;
  std::unique_lock lock(s->mutex);
  if (s->closed) return std::unexpected(SemaphoreError::Closed);
  if (n == 0) return Permit(s, 0);
  if (s->queue.empty() && s->available >= n) {
    s->available -= n;
    return Permit(s, n);
  }
  SemaphoreWaiter waiter{n};
  auto place = s->queue.insert(s->queue.end(), &waiter);
  s->cv.wait(lock, st, [&] { return waiter.granted || s->closed; });
  // A grant wins over a close or a stop that came at the same time: the
  // permits are already counted out for this waiter.
  if (waiter.granted) return Permit(s, n);
  s->queue.erase(place);
  if (s->closed) return std::unexpected(SemaphoreError::Closed);
  // Stopped: leaving may unblock the waiters that stood behind us.
  bool woke = s->grant_locked();
  lock.unlock();
  if (woke) s->cv.notify_all();
  throw Cancelled{};
}

std::expected<Permit, SemaphoreError> Semaphore::try_acquire(std::size_t n) {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return std::unexpected(SemaphoreError::Closed);
  if (n == 0) return Permit(state_, 0);
  if (!state_->queue.empty() || state_->available < n) return std::unexpected(SemaphoreError::NoPermits);
  state_->available -= n;
  return Permit(state_, n);
}

void Semaphore::add_permits(std::size_t n) { state_->give_back(n, true); }

void Semaphore::close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->cv.notify_all();
  state_->notify.notify_all();
}

Subscription Semaphore::subscribe(Notifier& notifier) const {
  return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
}

bool Semaphore::is_closed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

std::size_t Semaphore::available_permits() const {
  std::lock_guard lock(state_->mutex);
  return state_->available;
}

std::size_t Semaphore::waiting() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.size();
}

Permit::Permit(Permit&& other) noexcept
    : state_(std::move(other.state_)), count_(std::exchange(other.count_, 0)) {}

Permit& Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

Permit::~Permit() { release(); }

void Permit::merge(Permit&& other) {
  if (&other == this || other.state_ == nullptr) return;
  if (state_ == nullptr) {
    *this = std::move(other);
    return;
  }
  if (state_ != other.state_) throw std::logic_error("cannot merge permits of different semaphores");
  if (other.count_ > Semaphore::kMaxPermits - count_) throw std::logic_error("semaphore permit count overflow");
  count_ += std::exchange(other.count_, 0);
  other.state_.reset();
}

void Permit::release() {
  std::shared_ptr<Semaphore::State> state = std::move(state_);
  state_.reset();
  std::size_t n = std::exchange(count_, 0);
  if (state != nullptr && n > 0) state->give_back(n, false);
}

}  // namespace rt
