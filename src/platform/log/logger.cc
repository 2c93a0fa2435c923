#include "platform/log/logger.h"

#include <algorithm>

namespace platform::log {

void Logger::add_sink(std::shared_ptr<Sink> sink) {
  std::lock_guard lock(mu_);
  sinks_.push_back(std::move(sink));
  has_sinks_.store(true, std::memory_order_relaxed);
}

void Logger::remove_sink(const std::shared_ptr<Sink>& sink) {
  std::lock_guard lock(mu_);
  std::erase(sinks_, sink);
  has_sinks_.store(!sinks_.empty(), std::memory_order_relaxed);
}

void Logger::clear_sinks() {
  std::lock_guard lock(mu_);
  sinks_.clear();
  has_sinks_.store(false, std::memory_order_relaxed);
}

void Logger::log(const Event& event) {
  std::lock_guard lock(mu_);
  for (const auto& sink : sinks_) sink->write(event);
}

void Logger::flush() {
  std::lock_guard lock(mu_);
  for (const auto& sink : sinks_) sink->flush();
}

Logger& global_logger() {
  static Logger* logger = new Logger();  // never destroyed: threads may log during exit
  return *logger;
}

}  // namespace platform::log
