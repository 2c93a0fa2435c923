#include "generic/registry/types/datetime.h"

#include <fmt/format.h>

#include <chrono>

namespace generic::registry::types {

std::optional<UtcDateTime> parse_datetime(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t parts[8] = {};
  int digits_left[8] = {4, 2, 2, 2, 2, 2, 2, 2};
  int part = 0;
  bool fraction = false;
  bool minus = false;
  for (char c : text) {
    bool stop = false;
    if (c >= '0' && c <= '9') {
      if (fraction) continue;
      if (digits_left[part] == 0) {
        stop = true;
      } else {
        --digits_left[part];
        std::int64_t scale = 1;
        for (int i = 0; i < digits_left[part]; ++i) scale *= 10;
        parts[part] += (c - '0') * scale;
      }
    } else if (c == '-') {
      if (part == 0 || part == 1) {
        ++part;
      } else if (part == 5) {
        minus = true;
        fraction = false;
        part = 6;
      } else {
        stop = true;
      }
    } else if (c == '+') {
      if (part == 5) {
        fraction = false;
        part = 6;
      } else {
        stop = true;
      }
    } else if (c == 'T') {
      if (part == 2) part = 3; else stop = true;
    } else if (c == ':') {
      if (part == 3 || part == 4 || part == 6) ++part; else stop = true;
    } else if (c == '.') {
      if (part == 5) fraction = true; else stop = true;
    } else if (c == 'Z' || c == 'z') {
      // skipped wherever it stands
    } else {
      stop = true;
    }
    if (stop) break;
  }
  if (part < 5) return std::nullopt;
  const auto [year, month, day, hour, minute, second, off_h, off_m] =
      std::tuple(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]);
  if (year < 1970 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59 || off_h > 23 || off_m > 59)
    return std::nullopt;
  const std::int64_t y = year + 4800 - (month <= 2 ? 1 : 0);
  const std::int64_t m = month <= 2 ? month + 12 : month;
  const std::int64_t n = 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + day - 1;
  const std::int64_t offset = off_h * 3600 + off_m * 60;
  return n * 86400 - 213635404800LL + hour * 3600 + minute * 60 + second + (minus ? offset : -offset);
}

std::string format_datetime(UtcDateTime v) {
  // Truncating division: an instant before 1970 gives an odd but finite text.
  const std::int64_t days = v / 86400;
  const std::int64_t r = v - days * 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t e = z - era * 146097;
  const std::int64_t n = (e - e / 1460 + e / 36524 - e / 146096) / 365;
  const std::int64_t d = e - (365 * n + n / 4 - n / 100);
  const std::int64_t p = (5 * d + 2) / 153;
  const std::int64_t day = d - (153 * p + 2) / 5 + 1;
  const std::int64_t month = p < 10 ? p + 3 : p - 9;
  const std::int64_t year = n + 400 * era + (month <= 2 ? 1 : 0);
  const auto year16 = static_cast<std::uint16_t>(year);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year16, month, day, r / 3600,
                     (r / 60) % 60, r % 60);
}

UtcDateTime now_seconds() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s < 0 ? 0 : s;
}

}  // namespace generic::registry::types
