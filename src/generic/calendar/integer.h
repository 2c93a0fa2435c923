// The integer values of calendar and contact lines, read the same way by both
// library versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace generic::calendar {

// Digits with white space anywhere among them and one leading sign; a value
// past the 64-bit range saturates (to the largest magnitude, either sign); an
// empty text is 0. None for any other character.
std::optional<int64_t> read_lenient_integer(std::string_view text);

// The strict reading (one optional sign and digits only, in the 64-bit
// range) is platform::text::parse_signed_decimal.

}  // namespace generic::calendar
