// A --path-map / --target-path-map value: a path prefix on the host where the
// store was configured and the prefix to use for it here.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace migrate::cli {

struct PathMap {
  std::string from;  // absolute; no trailing "/" unless it is "/" itself
  std::string to;    // likewise

  bool operator==(const PathMap&) const = default;
};

// Parses "FROM=TO": split at the first "=", both sides absolute, trailing
// slashes removed (a side of slashes only becomes "/"). Returns the reason
// text of a refusal, which the command-line parser reports as a usage error.
std::expected<PathMap, std::string> parse_path_map(std::string_view text);

}  // namespace migrate::cli
