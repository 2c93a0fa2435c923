#include "migrate/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace migrate {
namespace {

std::error_code os_error_private_file(int err) { return std::error_code(err, std::system_category()); }

// Closes the descriptor on every path out of the write.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

std::expected<void, std::error_code> write_private_file(const std::filesystem::path& path, std::string_view text) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(os_error_private_file(errno));
  FdCloser closer{fd};
  while (::fchmod(fd, 0600) != 0) {
    if (errno != EINTR) return std::unexpected(os_error_private_file(errno));
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_private_file(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace migrate
