#include "generic/calendar/integer.h"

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

}  // namespace generic::calendar
