// A sink writing lines to a stream: the console (standard output or standard
// error) in the executable, a string stream in tests. Each line is written and
// flushed whole under the sink's lock.
#pragma once

#include <mutex>
#include <ostream>

#include "platform/log/sink.h"

namespace platform::log {

class StreamSink : public Sink {
 public:
  // `color` adds ANSI colours to text lines; pass true only when the stream
  // is a terminal. JSON lines are never coloured.
  // REQUIRES: `out` outlives the sink.
  StreamSink(std::ostream& out, Format format, bool color = false)
      : out_(out), format_(format), color_(color && format == Format::Text) {}

  void write(const Event& event) override;
  void flush() override;

 private:
  std::mutex mu_;
  std::ostream& out_;
  Format format_;
  bool color_;
};

}  // namespace platform::log
