#include "state/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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

std::optional<bool> state_dir_locked(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat((dir / LOCK_FILE).c_str(), &st) != 0) return std::nullopt;
  std::ifstream table("/proc/locks");
  if (!table) return std::nullopt;
  // "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234567 0 EOF"; a waiting lock's
  // line has "->" after the number. The device numbers are hexadecimal.
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    std::string number, kind, mode, access, pid, file;
    words >> number >> kind;
    if (kind == "->") continue;  // waiting, not holding
    words >> mode >> access >> pid >> file;
    if (kind == "FLOCK" && file == wanted) return true;
  }
  return false;
}

}  // namespace state
