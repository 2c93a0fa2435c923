#include "rt/join_error.h"

#include "platform/text/quote.h"

#include <atomic>
#include <cstdio>

namespace rt {

std::string JoinError::text() const {
  std::string out = "task " + std::to_string(id_);
  if (cancelled_) return out + " was cancelled";
  if (!message_) return out + " panicked";
  return out + " panicked with message " + detail::quote_panic_message(*message_);
}

namespace detail {

TaskId next_task_id() {
  static std::atomic<TaskId> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

std::string quote_panic_message(std::string_view text) { return platform::text::quoted(text); }

}  // namespace detail
}  // namespace rt
