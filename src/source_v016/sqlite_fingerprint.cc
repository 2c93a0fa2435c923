// Taking and checking the identity of a SQLite source file.
#include "source_v016/sqlite_fingerprint.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include <fmt/format.h>

namespace source_v016 {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Size, inode and modification time of the file; false when it cannot be
// examined.
bool read_status(const std::string& path, SqliteFingerprint& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  out.size = static_cast<uint64_t>(st.st_size);
  out.inode = static_cast<uint64_t>(st.st_ino);
  out.modified_seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  if (st.st_mtim.tv_nsec >= 0 && st.st_mtim.tv_nsec < 1000000000) {
    out.modified_nanos = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  } else {
    out.modified_nanos.reset();
  }
  return true;
}

}  // namespace

std::optional<SqliteFingerprint> SqliteFingerprint::take(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  SqliteFingerprint f;
  f.path = resolved.get();
  f.wal_path = f.path + "-wal";
  if (exists(f.wal_path)) return std::nullopt;
  if (!read_status(f.path, f)) return std::nullopt;
  return f;
}

model::Result<void> SqliteFingerprint::check() const {
  SqliteFingerprint now;
  const bool changed = exists(wal_path) || !read_status(path, now) || now.size != size || now.inode != inode ||
                       now.modified_nanos.has_value() != modified_nanos.has_value() ||
                       (modified_nanos && (now.modified_seconds != modified_seconds ||
                                           *now.modified_nanos != *modified_nanos));
  if (!changed) return {};
  return std::unexpected(model::Error::fatal(fmt::format(
      "the SQLite source {} changed after it was opened: a v0.16 server started, or another process (sqlite3, a "
      "backup tool) opened it and created a -wal file; stop every process using it and rerun",
      path)));
}

}  // namespace source_v016
