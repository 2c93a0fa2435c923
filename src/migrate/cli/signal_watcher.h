// Handling of SIGTERM and SIGINT: an async-signal-safe handler writes the
// signal number into a self-pipe, and a watcher thread reads it and acts.
//
// First signal: the warning "shutdown requested: ..." and an orderly
// shutdown request on the flag. A second signal, or a first one while an
// operator prompt is open: the terminal attributes saved at start are set
// back on standard input, "signal received: exiting immediately" is logged
// and the process ends at once with status 130.
//
// REQUIRES: at most one SignalWatcher exists at a time (the handler and its
// pipe are process-wide).
#pragma once

#include <termios.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "migrate/orchestrator/shutdown_flag.h"

namespace migrate::cli {

class SignalWatcher {
 public:
  // Installs the handling of SIGTERM, then of SIGINT. On failure nothing
  // stays installed and the operating system's error text is returned.
  static std::expected<std::unique_ptr<SignalWatcher>, std::string> install();

  // Starts the watcher thread. `saved` are the terminal attributes of
  // standard input to restore on an immediate exit (none when standard input
  // is not a terminal). Fails with the error text when no thread can be
  // started.
  std::expected<void, std::string> start(std::optional<termios> saved, orchestrator::ShutdownFlag flag);

  // Stops and joins the watcher thread; signals that arrive afterwards are
  // caught and ignored. The self-pipe is left open for the process.
  ~SignalWatcher();

  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  SignalWatcher(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
  int read_fd_;
  int write_fd_;
  std::thread thread_;
};

// The terminal attributes of standard input, when it is a terminal.
std::optional<termios> save_terminal_attributes();

}  // namespace migrate::cli
