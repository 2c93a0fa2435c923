// The --owner value: the user and group that files created for a target get.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace migrate::cli {

struct Owner {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;

  bool operator==(const Owner&) const = default;
};

// Parses "UID:GID": split at the first ":", each side an unsigned 32-bit
// decimal number with an optional leading "+". The ids are not looked up.
std::expected<Owner, std::string> parse_owner(std::string_view text);

}  // namespace migrate::cli
