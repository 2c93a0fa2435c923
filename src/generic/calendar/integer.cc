#include "generic/calendar/integer.h"

#include <charconv>
#include <limits>

#include "generic/calendar/partial_date_time.h"

namespace generic::calendar {

std::optional<int64_t> read_lenient_integer(std::string_view text) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  bool negative = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_digit(c)) {
      const int d = c - '0';
      value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
    } else if (is_wide_blank(c)) {
      continue;
    } else if (i == 0 && (c == '+' || c == '-')) {
      negative = c == '-';
    } else {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

std::optional<int64_t> read_strict_integer(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (!is_digit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace generic::calendar
