// The version 1 object id: an unsigned 64-bit number whose text is the
// base-32 number form (see generic/codec/base32_custom.h). The registry
// uses 2^64 - 1 for an id that was never given.
#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "generic/codec/base32_number_formatter.h"

namespace v1::types {

class Id {
 public:
  constexpr Id() = default;
  constexpr explicit Id(uint64_t value) : value_(value) {}
  constexpr uint64_t value() const { return value_; }

  // The number form, 1 to 13 characters.
  static std::string to_base32(uint64_t id);
  std::string to_base32() const { return to_base32(value_); }

  // Reads 1 to 13 characters of the alphabet, most significant first; a
  // 13-character text only when its first digit is at most 15. Leading "a"
  // digits are accepted. Nothing for any other text (the registry readers
  // report "invalid JMAP ID").
  static std::optional<Id> from_base32(std::string_view text);

  friend constexpr auto operator<=>(Id, Id) = default;

 private:
  uint64_t value_ = 0;
};

}  // namespace v1::types

// Writes exactly the number form; width, fill and alignment are ignored.
template <>
struct fmt::formatter<v1::types::Id> : generic::codec::base32_custom::NumberFormatter {
  auto format(v1::types::Id id, fmt::format_context& ctx) const { return write(id.value(), ctx); }
};
