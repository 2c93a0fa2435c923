#include "platform/log/file_sink.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/log/format.h"

namespace platform::log {

std::expected<std::shared_ptr<FileSink>, std::string> FileSink::open(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(path + ": " + std::strerror(errno));
  return std::shared_ptr<FileSink>(new FileSink(fd));
}

FileSink::~FileSink() { ::close(fd_); }

void FileSink::write(const Event& event) {
  std::string line = format_json(event);
  line += '\n';
  std::lock_guard lock(mu_);
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing log file
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void FileSink::flush() {
  std::lock_guard lock(mu_);
  ::fsync(fd_);
}

}  // namespace platform::log
