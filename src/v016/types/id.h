// The version 0.16 object id: an unsigned 64-bit number whose text is the
// base-32 number form (see generic/codec/base32_custom.h).
#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "generic/codec/base32_number_formatter.h"

namespace v016::types {

class Id {
 public:
  constexpr Id() = default;
  constexpr explicit Id(uint64_t value) : value_(value) {}
  constexpr uint64_t value() const { return value_; }

  // The number form in a new string ("a" for 0).
  static std::string to_base32(uint64_t id);
  std::string to_base32() const { return to_base32(value_); }

  // The reading of the version 0.16 registry's id readers: every character
  // must be in the alphabet, digits accumulate as value * 32 + digit, digits
  // beyond 64 bits shift the oldest bits out, and the empty text reads as 0.
  static std::optional<Id> from_base32(std::string_view text);

  friend constexpr auto operator<=>(Id, Id) = default;

 private:
  uint64_t value_ = 0;
};

}  // namespace v016::types

// Writes exactly the number form; width, fill and alignment are ignored.
template <>
struct fmt::formatter<v016::types::Id> : generic::codec::base32_custom::NumberFormatter {
  auto format(v016::types::Id id, fmt::format_context& ctx) const { return write(id.value(), ctx); }
};
