#include "migrate/cli/signal_watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "migrate/cli/log_events.h"
#include "platform/fault/fault_point.h"

namespace migrate::cli {
namespace {

// The write end of the self-pipe, or -1 once the watcher has stopped.
std::atomic<int> g_pipe_write{-1};

// Byte written by the destructor to end the watcher loop; signals are
// written as their (non-zero) numbers.
constexpr std::uint8_t kStop = 0;

extern "C" void on_termination_signal(int sig) {
  const int saved_errno = errno;
  const int fd = g_pipe_write.load();
  if (fd >= 0) {
    const auto byte = static_cast<std::uint8_t>(sig);
    [[maybe_unused]] auto n = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

// The watcher loop: acts on every signal number read from the self-pipe and
// returns when the stop byte arrives.
void handle_shutdown_signal(int read_fd, std::optional<termios> saved, orchestrator::ShutdownFlag flag) {
  std::uint32_t count = 0;
  for (;;) {
    std::uint8_t byte = 0;
    const auto n = ::read(read_fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStop) return;
    const std::uint32_t previous = count++;
    if (previous > 0 || flag.prompt_open()) {
      if (saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &*saved);
      log_exiting_immediately();
      ::_exit(130);
    }
    log_shutdown_requested();
    flag.request();
    platform::fault::signal_handled();
  }
}

}  // namespace

std::expected<std::unique_ptr<SignalWatcher>, std::string> SignalWatcher::install() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
  // The handler must never block on a full pipe.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  std::unique_ptr<SignalWatcher> watcher(new SignalWatcher(fds[0], fds[1]));
  g_pipe_write.store(fds[1]);

  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction old_term {};
  if (::sigaction(SIGTERM, &action, &old_term) != 0) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  if (::sigaction(SIGINT, &action, nullptr) != 0) {
    const std::string error = std::strerror(errno);
    ::sigaction(SIGTERM, &old_term, nullptr);
    return std::unexpected(error);
  }
  return watcher;
}

std::expected<void, std::string> SignalWatcher::start(std::optional<termios> saved, orchestrator::ShutdownFlag flag) {
  try {
    thread_ = std::thread(handle_shutdown_signal, read_fd_, saved, std::move(flag));
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return {};
}

SignalWatcher::~SignalWatcher() {
  if (thread_.joinable()) {
    const std::uint8_t stop = kStop;
    while (::write(write_fd_, &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  // The pipe stays open: a handler that read the descriptor just before it
  // was cleared may still write to it, and must not hit a reused number.
  g_pipe_write.store(-1);
}

std::optional<termios> save_terminal_attributes() {
  termios attrs{};
  if (::tcgetattr(STDIN_FILENO, &attrs) != 0) return std::nullopt;
  return attrs;
}

}  // namespace migrate::cli
