// Set-ups of a child process for tests that take resources away from the
// executable: a file-size limit, and a run as an unprivileged user (root
// ignores file modes, so a folder it may not write needs another user).
#pragma once

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace migrate::e2e {

// A `RunOptions::in_child` step that limits the size of every file the child
// writes to `bytes`. SIGXFSZ is ignored, so a write past the limit fails with
// EFBIG (as on a full disk) instead of ending the process.
inline std::function<void()> file_size_limit(rlim_t bytes) {
  return [bytes] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
  };
}

// An account without privileges to run the executable as.
struct UnprivilegedUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

inline std::optional<UnprivilegedUser> unprivileged_user() {
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr || entry->pw_uid == 0) return std::nullopt;
  return UnprivilegedUser{entry->pw_name, entry->pw_uid, entry->pw_gid};
}

// The runuser program, when the system has one.
inline std::optional<std::filesystem::path> runuser_path() {
  for (const char* p : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
    if (::access(p, X_OK) == 0) return std::filesystem::path(p);
  }
  return std::nullopt;
}

// Runs the executable as `user` through runuser (which only root may use).
// The environment changes of `options` reach the executable; runuser sets
// HOME, SHELL, USER and LOGNAME for the user.
inline RunResult run_binary_as(const std::filesystem::path& runuser, const UnprivilegedUser& user,
                               const std::vector<std::string>& args, const RunOptions& options = {}) {
  std::vector<std::string> all = {"-u", user.name, "--", binary_path().string()};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(runuser, all, options);
}

}  // namespace migrate::e2e
