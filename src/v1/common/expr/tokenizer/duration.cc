#include "v1/common/expr/tokenizer/duration.h"

#include <charconv>
#include <limits>
#include <string>

namespace v1::common::expr::tokenizer {

std::optional<std::int64_t> parse_duration_millis(std::string_view word) {
  std::string digits, unit;
  for (char c : word) {
    if (c >= '0' && c <= '9') {
      if (!unit.empty()) return std::nullopt;
      digits.push_back(c);
    } else {
      unit.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
  }
  std::uint64_t multiplier;
  if (unit.empty() || unit == "ms") multiplier = 1;
  else if (unit == "s") multiplier = 1000;
  else if (unit == "m") multiplier = 60000;
  else if (unit == "h") multiplier = 3600000;
  else if (unit == "d") multiplier = 86400000;
  else return std::nullopt;
  if (digits.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  std::uint64_t millis = 0;
  if (__builtin_mul_overflow(n, multiplier, &millis)) return std::nullopt;
  // The value becomes a signed integer constant: a larger one would turn negative.
  if (millis > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return std::int64_t(millis);
}

}  // namespace v1::common::expr::tokenizer
