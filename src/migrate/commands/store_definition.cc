#include "migrate/commands/store_definition.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "v1/registry/data_store_text.h"

namespace migrate::commands {
namespace {

// The whole file, or the errno of the failing call.
std::expected<std::string, int> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return std::unexpected(err);
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::expected<v1::registry::schema::DataStore, CommandError> load_store_definition(const std::string& path) {
  auto text = read_whole_file(path);
  if (!text) {
    return std::unexpected(CommandError::failed("cannot read " + path + ": " +
                                                std::error_code(text.error(), std::system_category()).message()));
  }
  auto definition = v1::registry::data_store::deserialize_text(*text);
  if (!definition) {
    return std::unexpected(CommandError::failed("cannot parse " + path + ": " + definition.error().text()));
  }
  return std::move(*definition);
}

}  // namespace migrate::commands
