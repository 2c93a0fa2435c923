#include "platform/log/log.h"

namespace platform::log {

void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
  Logger& logger = global_logger();
  if (!logger.enabled(level)) return;
  Event event{level, std::string(target), std::string(message), std::vector<Field>(fields),
              std::chrono::system_clock::now()};
  logger.log(event);
}

}  // namespace platform::log
