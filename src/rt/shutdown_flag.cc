#include "rt/shutdown_flag.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "rt/cancelled.h"

namespace rt {

struct ShutdownFlag::State {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::atomic<bool> set{false};  // written under `mutex`, read without it
  NotifyList notify;
};

ShutdownFlag::ShutdownFlag() : state_(std::make_shared<State>()) {}

bool ShutdownFlag::set() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->set.load()) return false;
    state_->set.store(true);
  }
  state_->cv.notify_all();
  state_->notify.notify_all();
  return true;
}

bool ShutdownFlag::is_set() const { return state_->set.load(); }

void ShutdownFlag::wait(std::stop_token st) const {
  std::unique_lock lock(state_->mutex);
  if (!state_->cv.wait(lock, st, [&] { return state_->set.load(); })) throw Cancelled{};
}

bool ShutdownFlag::wait_until(std::chrono::steady_clock::time_point deadline, std::stop_token st) const {
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    wait(std::move(st));
    return true;
  }
  std::unique_lock lock(state_->mutex);
  if (state_->cv.wait_until(lock, st, deadline, [&] { return state_->set.load(); })) return true;
  if (st.stop_requested()) throw Cancelled{};
  return false;
}

Subscription ShutdownFlag::subscribe(Notifier& notifier) const {
  return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
}

}  // namespace rt
