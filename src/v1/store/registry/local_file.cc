// The local registry file: one JSON object in the DataStore form, outside
// every store, written with mode 0600 since it may hold credentials.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/json/json.h"
#include "platform/text/utf8.h"
#include "v1/store/registry/build.h"
#include "v1/store/registry/local_text.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {

using v1::registry::ObjectType;

namespace {


// The whole file, or errno (ENOENT and ENOTDIR for a missing path).
std::expected<std::string, int> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return std::unexpected(err);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::expected<std::optional<v1::registry::Object>, std::string> Registry::get_local() const {
  return read_local_data_store(local_path());
}

std::expected<std::optional<v1::registry::Object>, std::string> read_local_data_store(const std::string& path) {
  auto text = read_file(path);
  if (!text) {
    if (text.error() == ENOENT || text.error() == ENOTDIR) return std::optional<v1::registry::Object>();
    return std::unexpected("Failed to read data store settings at " + path + ": " + std::strerror(text.error()));
  }
  if (!platform::text::is_valid_utf8(*text)) {
    return std::unexpected("Failed to read data store settings at " + path +
                           ": stream did not contain valid UTF-8");
  }
  const std::string parse_failure = "Failed to parse data store settings at " + path + ": ";
  platform::json::DuplicateKeys duplicates;
  auto json = platform::json::parse(*text, duplicates);
  if (!json) return std::unexpected(parse_failure + json.error().text());
  auto object = v1::registry::json::deserialize_object(kDataStoreKind, *json, &duplicates);
  if (!object) return std::unexpected(parse_failure + object.error().text());
  return std::optional<v1::registry::Object>(std::move(*object));
}

Result<void> Registry::write_local(const v1::registry::Object& data_store) const {
  auto text = registry::local_file_text(data_store);
  if (!text) {
    return std::unexpected(
        Error(trc::RegistryEvent::LocalWriteError).caused_by(TW_TRC_LOCATION).reason(std::move(text.error())));
  }
  const auto io_failure = [](int err) {
    return std::unexpected(Error(trc::RegistryEvent::LocalWriteError)
                               .caused_by(TW_TRC_LOCATION)
                               .reason(std::string(std::strerror(err))));
  };
  const int fd = ::open(local_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return io_failure(errno);
  // Narrows a file that existed with wider permissions; a failure here is
  // not fatal, the content is still written.
  (void)::fchmod(fd, 0600);
  const bool ok = write_all(fd, *text);
  const int err = errno;
  ::close(fd);
  if (!ok) return io_failure(err);
  return {};
}

}  // namespace v1::store::registry
