#include "migrate/cli/owner.h"

#include <limits>
#include <optional>

#include <fmt/format.h>

#include "migrate/cli/number_parsers.h"

namespace migrate::cli {
namespace {

// Rule U over the unsigned 32-bit range.
std::optional<std::uint32_t> parse_id(std::string_view text) {
  auto value = parse_u64(text);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::expected<Owner, std::string> parse_owner(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    return std::unexpected(fmt::format("expected <uid>:<gid>, got {}", text));
  }
  const auto uid = parse_id(text.substr(0, colon));
  if (!uid) return std::unexpected(fmt::format("invalid uid in {}", text));
  const auto gid = parse_id(text.substr(colon + 1));
  if (!gid) return std::unexpected(fmt::format("invalid gid in {}", text));
  return Owner{*uid, *gid};
}

}  // namespace migrate::cli
