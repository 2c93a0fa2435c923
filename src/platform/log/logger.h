// The logger: a maximum level and a list of sinks. The executable sets up the
// global one once at start-up; every component emits through it with the
// functions and macros of log.h.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/log/event.h"
#include "platform/log/sink.h"

namespace platform::log {

class Logger {
 public:
  Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Events less severe than `level` are dropped. Default: Info.
  void set_max_level(Level level) { max_level_.store(static_cast<uint8_t>(level), std::memory_order_relaxed); }
  Level max_level() const { return static_cast<Level>(max_level_.load(std::memory_order_relaxed)); }

  // True when an event of `level` would reach at least one sink; false also
  // while no sink is set up, so callers skip building the event.
  bool enabled(Level level) const {
    return has_sinks_.load(std::memory_order_relaxed) &&
           static_cast<uint8_t>(level) <= max_level_.load(std::memory_order_relaxed);
  }

  void add_sink(std::shared_ptr<Sink> sink);
  void remove_sink(const std::shared_ptr<Sink>& sink);
  void clear_sinks();

  // Hands the event to every sink, one event at a time, so that sinks see
  // events in the same order. Does not check the level.
  void log(const Event& event);
  void flush();

 private:
  std::atomic<uint8_t> max_level_{static_cast<uint8_t>(Level::Info)};
  std::atomic<bool> has_sinks_{false};
  std::mutex mu_;
  std::vector<std::shared_ptr<Sink>> sinks_;
};

// The process-wide logger.
Logger& global_logger();

}  // namespace platform::log
