// NumberFormatter: the fmt formatter base of the object id types of both
// server versions, which are written in the base-32 number form (see
// base32_custom.h). The format spec is skipped: width, fill and alignment
// are ignored. Writes from a 13-byte buffer without allocating.
//
//   template <>
//   struct fmt::formatter<Id> : base32_custom::NumberFormatter {
//     auto format(Id id, fmt::format_context& ctx) const { return write(id.value(), ctx); }
//   };
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "generic/codec/base32_custom.h"

namespace generic::codec::base32_custom {

struct NumberFormatter {
  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    while (it != ctx.end() && *it != '}') ++it;
    return it;
  }

  // Writes exactly the number form of `value`.
  static fmt::format_context::iterator write(uint64_t value, fmt::format_context& ctx) {
    std::array<char, 13> buffer;
    const std::string_view text = write_number(value, buffer);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

}  // namespace generic::codec::base32_custom
