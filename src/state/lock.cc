#include "state/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace state {

sqlite::Result<sqlite::StateDb> lock_state_dir(const std::filesystem::path& dir) {
  TW_CHECK(sqlite::ensure_state_dir(dir));
  std::filesystem::path lock_path = dir / LOCK_FILE;
  int fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(StateError::from_errno(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::unexpected(StateError::locked(dir.string()));
    return std::unexpected(StateError::from_errno(err));
  }
  auto db = sqlite::StateDb::open(dir, sqlite::OpenMode::Create);
  if (!db) {
    ::close(fd);
    return std::unexpected(std::move(db.error()));
  }
  db->set_lock_fd(fd);
  return db;
}

}  // namespace state
