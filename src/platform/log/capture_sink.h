// A sink that keeps the events it receives, for tests that check what a
// component logs.
#pragma once

#include <mutex>
#include <vector>

#include "platform/log/sink.h"

namespace platform::log {

class CaptureSink : public Sink {
 public:
  void write(const Event& event) override {
    std::lock_guard lock(mu_);
    events_.push_back(event);
  }

  std::vector<Event> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }

  void clear() {
    std::lock_guard lock(mu_);
    events_.clear();
  }

 private:
  mutable std::mutex mu_;
  std::vector<Event> events_;
};

}  // namespace platform::log
