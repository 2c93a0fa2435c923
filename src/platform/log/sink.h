// Where log events go. The logger hands each event to every sink it has.
#pragma once

#include "platform/log/event.h"

namespace platform::log {

// The layout of a line.
enum class Format : uint8_t { Text, Json };

class Sink {
 public:
  virtual ~Sink() = default;
  // Writes one event as one whole line. May be called from any thread.
  virtual void write(const Event& event) = 0;
  virtual void flush() {}
};

}  // namespace platform::log
