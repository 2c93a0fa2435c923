// Text in a named character set converted to UTF-8 (ICU), for the "CHARSET"
// parameter of older cards in both library versions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace generic::calendar {

// `bytes` in the character set ICU knows as `label`, as UTF-8; none for a
// label ICU does not know or bytes it cannot convert.
std::optional<std::string> convert_to_utf8(std::string_view label, std::string_view bytes);

}  // namespace generic::calendar
