#include "migrate/cli/path_map.h"

#include <fmt/format.h>

namespace migrate::cli {
namespace {

std::string strip_trailing_slashes(std::string_view side) {
  while (side.size() > 1 && side.back() == '/') side.remove_suffix(1);
  return std::string(side);
}

bool is_absolute(std::string_view side) { return !side.empty() && side.front() == '/'; }

}  // namespace

std::expected<PathMap, std::string> parse_path_map(std::string_view text) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) {
    return std::unexpected(fmt::format("expected <from>=<to>, got {}", text));
  }
  const std::string_view from = text.substr(0, eq);
  const std::string_view to = text.substr(eq + 1);
  if (!is_absolute(from) || !is_absolute(to)) {
    return std::unexpected(fmt::format("path map entries must be absolute paths: {}", text));
  }
  return PathMap{strip_trailing_slashes(from), strip_trailing_slashes(to)};
}

}  // namespace migrate::cli
