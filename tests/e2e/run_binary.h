// Runs the built tarnwick-migrate executable with its standard output and
// standard error captured separately, in a given working directory and with
// changes to the environment, within a time bound.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace migrate::e2e {

inline std::filesystem::path binary_path() {
  if (const char* build = std::getenv("TW_BUILD_DIR"); build != nullptr && *build != '\0') {
    return std::filesystem::path(build) / "src/migrate/tarnwick-migrate";
  }
  return TW_MIGRATE_BINARY;
}

struct RunResult {
  int status = -1;  // exit status; -1 when killed or timed out
  int signal = 0;   // the signal that ended the child; 0 when it exited or timed out
  std::string out;
  std::string err;
};

struct RunOptions {
  std::filesystem::path cwd;                              // empty: the test's own
  std::map<std::string, std::optional<std::string>> env;  // nullopt: unset
  int stdout_fd = -1;  // when set, the child's standard output (not captured)
  int stderr_fd = -1;  // likewise for standard error
  bool close_stdout = false;  // start the child with descriptor 1 closed
  std::chrono::seconds timeout{20};  // the child is killed after this long
  // Runs in the child right before the program starts (after the working
  // directory and the environment are set): process limits, signal
  // dispositions. Only calls that are safe after fork belong here.
  std::function<void()> in_child;


  RunOptions& in(std::filesystem::path dir) {
    cwd = std::move(dir);
    return *this;
  }
  RunOptions& with_env(const std::string& name, std::optional<std::string> value) {
    env[name] = std::move(value);
    return *this;
  }
  RunOptions& stderr_to(int fd) {
    stderr_fd = fd;
    return *this;
  }
  RunOptions& within(std::chrono::seconds limit) {
    timeout = limit;
    return *this;
  }
  RunOptions& before_exec(std::function<void()> setup) {
    in_child = std::move(setup);
    return *this;
  }
};

// Reaps the child, waiting at most until `deadline`; false when it is still
// running then.
inline bool reap(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(1000);
  }
}

// Runs the executable at `program` with `args` (without the program name).
inline RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const RunOptions& options = {}) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const std::string path = program.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(options.stdout_fd >= 0 ? options.stdout_fd : out[1], STDOUT_FILENO);
    ::dup2(options.stderr_fd >= 0 ? options.stderr_fd : err[1], STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1], null}) ::close(fd);
    if (options.close_stdout) ::close(STDOUT_FILENO);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : options.env) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    if (options.in_child) options.in_child();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || ::poll(fds, 2, static_cast<int>(left)) <= 0) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buf[4096];
      const auto n = ::read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open_fds;
      } else {
        sinks[k]->append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  for (const auto& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  int status = 0;
  if (!reap(pid, status, deadline)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return result;
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

inline RunResult run_binary(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(binary_path(), args, options);
}

}  // namespace migrate::e2e
