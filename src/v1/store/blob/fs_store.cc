// Reads, writes and deletes of the file-system blob back end.
#include "v1/store/blob/fs_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include "v1/store/fs_error.h"

namespace v1::store::blob {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

Error io_error(const std::error_code& ec) { return fs_error_into_trc(ec); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failure of the close.
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : last_error();
  }

 private:
  int fd_;
};

// The size of the file at `p`, or none when its metadata cannot be read or
// it is not a regular file.
std::optional<uint64_t> file_size_of(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  return size;
}

Result<std::size_t> read_some(int fd, uint8_t* buf, std::size_t len, uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, buf, len, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(io_error(last_error()));
  }
}

Result<void> write_all(int fd, ByteView data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_error(last_error()));
    }
    done += static_cast<std::size_t>(put);
  }
  return {};
}

// A name for a temporary file next to the blob; it cannot equal a blob or
// directory name, which never start with ".".
std::string temporary_name(const fs::path& target) {
  thread_local std::mt19937_64 rng{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
  return fmt::format(".{}.tmp-{:016x}", target.filename().string(), rng());
}

// Creates a fresh temporary file in `target`'s directory; the file is new
// (O_EXCL), so an existing file or link of that name is never written.
Result<std::pair<fs::path, int>> create_temporary(const fs::path& target) {
  for (int attempt = 0;; ++attempt) {
    fs::path tmp = target.parent_path() / temporary_name(target);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{std::move(tmp), fd};
    if (errno != EEXIST || attempt == 8) return std::unexpected(io_error(last_error()));
  }
}

Error empty_key_error() {
  return Error(trc::StoreEvent::FilesystemError).reason("an empty blob key names no file");
}

}  // namespace

std::expected<BlobStore, std::string> FsStore::open(const FsStoreSettings& settings) {
  fs::path root = settings.path;
  std::error_code ec;
  const auto status = fs::status(root, ec);
  if (ec || !fs::exists(status)) {
    std::error_code created;
    fs::create_directories(root, created);
    if (created) return std::unexpected("Failed to create directory: " + created.message());
  }
  const auto depth = static_cast<uint32_t>(std::min<uint64_t>(settings.depth, kMaxDepth));
  return BlobStore(std::make_shared<const FsStore>(std::move(root), depth));
}

Result<std::optional<Bytes>> FsStore::get_blob(ByteView key, BlobRange range) const {
  if (key.empty()) return std::optional<Bytes>();
  const fs::path p = blob_path(key);
  const auto size = file_size_of(p);
  if (!size) return std::optional<Bytes>();
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(io_error(last_error()));

  if (range.is_whole()) {
    // Read to the end of the file, which may have grown since the metadata.
    Bytes out;
    out.reserve(static_cast<std::size_t>(*size));
    uint64_t offset = 0;
    for (;;) {
      if (out.size() == out.capacity()) out.reserve(std::max<std::size_t>(out.capacity() * 2, 4096));
      const std::size_t at = out.size();
      out.resize(out.capacity());
      auto got = read_some(fd.get(), out.data() + at, out.size() - at, offset);
      if (!got) return std::unexpected(std::move(got.error()));
      out.resize(at + *got);
      offset += *got;
      if (*got == 0) return std::optional<Bytes>(std::move(out));
    }
  }

  const uint64_t from = range.start < *size ? range.start : 0;
  const uint64_t to = std::min(range.end, *size);
  if (to <= from) return std::optional<Bytes>(Bytes{});
  Bytes out(static_cast<std::size_t>(to - from));
  std::size_t done = 0;
  while (done < out.size()) {
    auto got = read_some(fd.get(), out.data() + done, out.size() - done, from + done);
    if (!got) return std::unexpected(std::move(got.error()));
    if (*got == 0) return std::unexpected(Error(trc::StoreEvent::FilesystemError).reason("failed to fill whole buffer"));
    done += *got;
  }
  return std::optional<Bytes>(std::move(out));
}

Result<void> FsStore::put_blob(ByteView key, ByteView data) const {
  if (key.empty()) return std::unexpected(empty_key_error());
  const fs::path p = blob_path(key);
  if (file_size_of(p) == data.size()) return {};

  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  if (ec) return std::unexpected(io_error(ec));

  auto tmp = create_temporary(p);
  if (!tmp) return std::unexpected(std::move(tmp.error()));
  auto& [tmp_path, raw_fd] = *tmp;
  Fd fd(raw_fd);
  auto written = write_all(fd.get(), data);
  if (written) {
    if (auto closed = fd.close()) written = std::unexpected(io_error(closed));
  }
  if (written && ::rename(tmp_path.c_str(), p.c_str()) != 0) written = std::unexpected(io_error(last_error()));
  if (!written) ::unlink(tmp_path.c_str());
  return written;
}

Result<bool> FsStore::delete_blob(ByteView key) const {
  if (key.empty()) return false;
  const fs::path p = blob_path(key);
  if (!file_size_of(p)) return false;
  if (::unlink(p.c_str()) != 0) {
    if (errno == ENOENT) return false;  // removed by a concurrent delete
    return std::unexpected(io_error(last_error()));
  }
  return true;
}

}  // namespace v1::store::blob
