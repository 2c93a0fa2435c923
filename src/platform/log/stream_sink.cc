#include "platform/log/stream_sink.h"

#include "platform/log/format.h"

namespace platform::log {

void StreamSink::write(const Event& event) {
  std::string line = format_ == Format::Json ? format_json(event) : format_text(event, color_);
  line += '\n';
  std::lock_guard lock(mu_);
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();
}

void StreamSink::flush() {
  std::lock_guard lock(mu_);
  out_.flush();
}

}  // namespace platform::log
