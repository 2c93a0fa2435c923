// Runs a program as a child process and measures it: wall time, CPU time and
// peak resident memory, the last two from the child's resource usage when it
// is reaped (wait4), so nothing of the benchmark itself is counted.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct ChildMeasure {
  int exit_status = -1;         // the exit code, or 128 + signal number
  double wall_seconds = 0;
  double user_seconds = 0;
  double system_seconds = 0;
  uint64_t peak_rss_bytes = 0;  // ru_maxrss
};

// Runs `program` with `args`, standard output and error into `log` (made
// anew). Fails only when the child cannot be started or reaped.
std::expected<ChildMeasure, std::string> run_measured(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args,
                                                      const std::filesystem::path& log);

}  // namespace bench
