#include "migrate/commands/stdout_write.h"

#include <cerrno>
#include <cstdio>

namespace migrate::commands {

std::expected<void, std::error_code> write_stdout(std::string_view text) {
  ::flockfile(stdout);
  errno = 0;
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  const bool ok = written == text.size() && std::fflush(stdout) == 0;
  const int err = errno;
  std::clearerr(stdout);
  ::funlockfile(stdout);
  if (ok) return {};
  return std::unexpected(std::error_code(err != 0 ? err : EIO, std::system_category()));
}

}  // namespace migrate::commands
