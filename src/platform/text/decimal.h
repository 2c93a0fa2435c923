// Reading of decimal numbers: ASCII digits only, with a bound, and whole
// signed numbers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace platform::text {

enum class DecimalError {
  InvalidDigit,  // no digit at all, or a byte other than '0' to '9'
  Overflow,      // the number exceeds the bound
};

// One or more ASCII digits and nothing else, at most `max`. The digits are
// read left to right and the first fault met decides the error, so
// "99999999999999999999x" is an overflow rather than an invalid digit.
std::expected<std::uint64_t, DecimalError> parse_decimal_digits(std::string_view digits, std::uint64_t max);

// A whole number: one optional "+" or "-", then one or more ASCII digits and
// nothing else, within the signed 64-bit range (-9223372036854775808 too);
// none otherwise.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

// A floating-point number as a script value's text reads: one optional "+"
// (not followed by another sign), then a number std::from_chars reads in its
// general form with nothing after it; none otherwise.
std::optional<double> parse_float_text(std::string_view text);

}  // namespace platform::text
