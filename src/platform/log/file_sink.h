// A sink appending JSON lines to a file. Each line goes to the file in one
// append write, so lines of concurrent writers (even other processes) never
// mix.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

#include "platform/log/sink.h"

namespace platform::log {

class FileSink : public Sink {
 public:
  // Opens `path` for appending, creating it with `mode` when it does not
  // exist. Fails with "<path>: <system error text>".
  static std::expected<std::shared_ptr<FileSink>, std::string> open(const std::string& path, mode_t mode = 0600);

  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(const Event& event) override;
  void flush() override;

 private:
  explicit FileSink(int fd) : fd_(fd) {}

  std::mutex mu_;
  int fd_;
};

}  // namespace platform::log
