#include "state/sqlite/state_db.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <system_error>

namespace state::sqlite {

Result<StateDb> StateDb::open(const std::filesystem::path& dir, OpenMode mode, WriterHooks hooks) {
  TW_TRY(Connection conn, open_connection(dir, mode));
  auto [tx, rx] = rt::unbounded_channel<JobPtr>();
  bool read_only = mode == OpenMode::ReadOnly;
  std::thread writer;
  try {
    writer = std::thread([rx = std::move(rx), conn = std::move(conn), read_only, hooks = std::move(hooks)]() mutable {
      pthread_setname_np(pthread_self(), "state-writer");
      try {
        writer_loop(std::move(rx), std::move(conn), read_only, hooks);
      } catch (...) {
        // The writer ended abnormally: the jobs in hand are dropped and every
        // later call sees that the writer has stopped.
      }
    });
  } catch (const std::system_error& e) {
    return std::unexpected(StateError::io(e.code().message()));
  }
  return StateDb(std::move(tx), dir / DATABASE_FILE, std::move(writer));
}

StateDb::StateDb(StateDb&& other) noexcept
    : sender_(std::move(other.sender_)),
      path_(std::move(other.path_)),
      writer_(std::move(other.writer_)),
      lock_fd_(std::exchange(other.lock_fd_, -1)) {
  other.sender_.reset();
  other.writer_.reset();
}

StateDb::~StateDb() { close(); }

void StateDb::close() {
  sender_.reset();
  if (writer_) {
    if (writer_->joinable()) writer_->join();
    writer_.reset();
  }
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}

int64_t now_seconds() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  if (secs < 0) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(secs);
}

}  // namespace state::sqlite
