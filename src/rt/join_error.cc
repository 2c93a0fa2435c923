#include "rt/join_error.h"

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

std::string quote_panic_message(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace detail
}  // namespace rt
