// The state directory lock: only one process writes a state directory at a
// time. The lock is an exclusive, non-blocking flock on "state.lock" inside
// the directory, handed to the writable StateDb, so it lasts exactly as long
// as the handle (and is released by the operating system when the process
// ends in any way). The lock file's content plays no part.
#pragma once

#include <filesystem>
#include <optional>

#include "state/sqlite/state_db.h"

namespace state {

inline constexpr std::string_view LOCK_FILE = "state.lock";

// Creates the directory (0700, with parents) when needed, locks "state.lock"
// (created 0600, never truncated) and opens the state database read-write.
// Another process holding the lock gives the Locked error naming `dir` as
// given.
sqlite::Result<sqlite::StateDb> lock_state_dir(const std::filesystem::path& dir);

// Whether a process (this one included) holds the lock of `dir` now, read
// from the kernel's table of file locks (/proc/locks) without taking the
// lock, so a command starting at the same moment is never turned away. None
// when it cannot be told: no "state.lock", or no readable lock table.
std::optional<bool> state_dir_locked(const std::filesystem::path& dir);

}  // namespace state
