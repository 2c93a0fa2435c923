// How a task ended when it produced no value: it panicked (an exception
// escaped it) or it was cancelled (it was stopped while waiting).
//
// text() gives the runtime's description of the failure, which callers put
// into their own error messages:
//   task 7 panicked with message "disk on fire"   (exception with a message)
//   task 7 panicked                                (exception without one)
//   task 7 was cancelled
// The message is quoted: a double quote or backslash gets a backslash before
// it, tab, carriage return, line feed and NUL are written \t, \r, \n and \0,
// other control characters \u{hex}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Tasks are numbered from 1 by one process-wide counter.
using TaskId = std::uint64_t;

class JoinError {
 public:
  static JoinError cancelled(TaskId id) { return JoinError(id, true, std::nullopt); }
  static JoinError panicked(TaskId id, std::optional<std::string> message) {
    return JoinError(id, false, std::move(message));
  }

  TaskId id() const { return id_; }
  bool is_cancelled() const { return cancelled_; }
  bool is_panic() const { return !cancelled_; }
  // The panic's message, when the escaped exception carried one.
  const std::optional<std::string>& panic_message() const { return message_; }

  std::string text() const;

 private:
  JoinError(TaskId id, bool cancelled, std::optional<std::string> message)
      : id_(id), cancelled_(cancelled), message_(std::move(message)) {}
  TaskId id_;
  bool cancelled_;
  std::optional<std::string> message_;
};

namespace detail {

// The next task id (1, 2, ...); thread-safe.
TaskId next_task_id();

// `text` between double quotes with the escapes described above.
std::string quote_panic_message(std::string_view text);

}  // namespace detail

}  // namespace rt
