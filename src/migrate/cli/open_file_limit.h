// Raising the soft limit of open file descriptors towards the hard limit,
// capped at 1048576, so that many store connections and files fit.
#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>

namespace migrate::cli {

// The soft limit to set for the given limits, or nothing when the soft limit
// is already at or above the target. The target is the smaller of the hard
// limit and 1048576, compared as unsigned values, so an infinite hard limit
// gives 1048576. The limit is never lowered.
std::optional<rlim_t> open_file_limit_target(rlim_t soft, rlim_t hard);

// Reads the limits and raises the soft one. Returns the operating system's
// error text when the limits cannot be read or set; nothing otherwise.
std::optional<std::string> raise_open_file_limit_or_error();

// Start-up's step: raises the limit; a failure only logs the warning
// "cannot raise the open file limit".
void raise_open_file_limit();

}  // namespace migrate::cli
