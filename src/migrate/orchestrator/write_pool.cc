#include "migrate/orchestrator/write_pool.h"

#include <algorithm>

namespace migrate::orchestrator {

WritePool::WritePool(std::size_t max_threads) : max_threads_(std::max<std::size_t>(max_threads, 1)) {}

WritePool::~WritePool() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    threads = std::move(threads_);
  }
  cv_.notify_all();
  for (auto& t : threads) t.join();
}

void WritePool::submit(std::function<void()> op) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(op));
    if (idle_ < queue_.size() && threads_.size() < max_threads_) {
      threads_.emplace_back([this] { work(); });
      return;
    }
  }
  cv_.notify_one();
}

std::size_t WritePool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WritePool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    auto op = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    op();
    op = nullptr;  // what the operation holds goes before the thread waits again
    lock.lock();
  }
}

}  // namespace migrate::orchestrator
