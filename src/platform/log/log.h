// Emitting events through the global logger.
//
//   TW_INFO("migrate::shutdown", "shutdown requested");
//   TW_WARN("migrate::orchestrator::account", fmt::format("account {} failed", id),
//           {"account_id", id}, {"error", text});
//
// The macros evaluate the message and the fields only when the level is
// enabled, so formatting costs nothing for events that are dropped. The
// functions below do the same check but receive their arguments already built.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/log/event.h"
#include "platform/log/logger.h"

namespace platform::log {

inline bool enabled(Level level) { return global_logger().enabled(level); }

// Builds the event (time: now) and hands it to the global logger when `level`
// is enabled.
void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});

inline void error(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Error, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Warn, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Info, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Debug, target, message, fields);
}
inline void trace(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Trace, target, message, fields);
}

}  // namespace platform::log

#define TW_LOG(level, target, message, ...)                                              \
  do {                                                                                   \
    if (::platform::log::enabled(level)) {                                               \
      ::platform::log::emit(level, target, message, {__VA_ARGS__});                      \
    }                                                                                    \
  } while (0)

#define TW_ERROR(target, message, ...) TW_LOG(::platform::log::Level::Error, target, message, __VA_ARGS__)
#define TW_WARN(target, message, ...) TW_LOG(::platform::log::Level::Warn, target, message, __VA_ARGS__)
#define TW_INFO(target, message, ...) TW_LOG(::platform::log::Level::Info, target, message, __VA_ARGS__)
#define TW_DEBUG(target, message, ...) TW_LOG(::platform::log::Level::Debug, target, message, __VA_ARGS__)
#define TW_TRACE(target, message, ...) TW_LOG(::platform::log::Level::Trace, target, message, __VA_ARGS__)
