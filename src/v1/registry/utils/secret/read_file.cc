#include "v1/registry/utils/secret/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "generic/registry/types/white_space.h"
#include "platform/text/utf8.h"

namespace v1::registry::utils::secret {

namespace {

using generic::registry::types::trim_white_space;

std::string_view trim_end(std::string_view text) {
  const std::string_view both = trim_white_space(text);
  if (both.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(both.data() + both.size() - text.data()));
}

}  // namespace

std::expected<std::string, std::string> read_file(std::string_view path) {
  const std::string_view trimmed = trim_white_space(path);
  if (trimmed.empty()) return std::unexpected(std::string("File path cannot be empty"));
  const std::string name(trimmed);
  auto failed = [&](std::string_view reason) {
    return std::unexpected(fmt::format("Failed to read secret from file '{}': {}", name, reason));
  };

  std::string contents;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(std::error_code(errno, std::system_category()).message());
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      contents.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      return failed(std::error_code(err, std::system_category()).message());
    }
  }
  ::close(fd);
  if (!platform::text::is_valid_utf8(contents)) return failed("stream did not contain valid UTF-8");

  const std::string_view kept = trim_end(contents);
  if (kept.empty()) return std::unexpected(fmt::format("Secret in file '{}' is empty", name));
  contents.resize(kept.size());
  return contents;
}

}  // namespace v1::registry::utils::secret
