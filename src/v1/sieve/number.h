// A number as a Sieve string or bare word may hold it, and the decimal texts
// the compiler writes and compares numbers by: integers in decimal, floats as
// the shortest text that reads back as the same double, never with an exponent
// (2.0 is "2", 1e21 is 1 followed by 21 zeros, 1.5e-7 is "0.00000015").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace v1::sieve {

struct Number {
  std::variant<std::int64_t, double> value;

  bool is_float() const { return value.index() == 1; }
  friend bool operator==(const Number&, const Number&) = default;
};

std::string integer_text(std::int64_t value);
// NaN gives "NaN", the infinities "inf" and "-inf", negative zero "-0".
std::string float_text(double value);
std::string to_text(const Number& number);

// An optional sign and decimal digits only, no overflow.
std::optional<std::int64_t> read_integer(std::string_view text);
// A whole-text decimal float: optional sign, digits with optional fraction and
// exponent, or a name of infinity or NaN in any letter case.
std::optional<double> read_float(std::string_view text);

// The number a text is written as: a text with no more than one dot, made of
// digits, '-' and '.', that reads as an integer (no dot) or a float (one dot)
// whose text is the same bytes. "12" and "3.25" are numbers, "012", "+5",
// "1.50" and "-0" are not.
std::optional<Number> written_number(std::string_view text);

}  // namespace v1::sieve
