#include "migrate/cli/open_file_limit.h"

#include <cerrno>
#include <cstring>

#include "migrate/cli/log_events.h"

namespace migrate::cli {

std::optional<rlim_t> open_file_limit_target(rlim_t soft, rlim_t hard) {
  constexpr rlim_t kCap = rlim_t{1} << 20;
  const rlim_t target = hard < kCap ? hard : kCap;
  if (soft >= target) return std::nullopt;
  return target;
}

std::optional<std::string> raise_open_file_limit_or_error() {
  rlimit limits{};
  if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return std::strerror(errno);
  const auto target = open_file_limit_target(limits.rlim_cur, limits.rlim_max);
  if (!target) return std::nullopt;
  limits.rlim_cur = *target;
  if (setrlimit(RLIMIT_NOFILE, &limits) != 0) return std::strerror(errno);
  return std::nullopt;
}

void raise_open_file_limit() {
  if (auto error = raise_open_file_limit_or_error()) log_open_file_limit_failed(*error);
}

}  // namespace migrate::cli
