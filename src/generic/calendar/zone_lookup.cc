// The tolerant zone name lookup.
#include "generic/calendar/zone_lookup.h"

#include <algorithm>
#include <string>

#include "platform/text/ascii.h"
#include "platform/text/white_space.h"

namespace generic::calendar {
namespace {

// The text from its first character that is not Unicode white space.
std::string_view trim_zone_name_start(std::string_view s) {
  const std::string_view t = platform::text::trim_white_space(s);
  if (t.empty()) return t;
  return s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

// "UTC+01:00" gives "Etc/GMT-1", "GMT-03:00" "Etc/GMT+3": the sign flips,
// the hours lose one leading zero, the minutes are ignored.
std::optional<std::string> etc_zone_of_offset(std::string_view offset) {
  std::size_t at = offset.find('+');
  char sign = '-';
  if (at == std::string_view::npos) {
    at = offset.find('-');
    sign = '+';
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view before = platform::text::trim_white_space(offset.substr(0, at));
  if (!platform::text::equal_ignoring_ascii_case(before, "GMT") &&
      !platform::text::equal_ignoring_ascii_case(before, "UTC")) {
    return std::nullopt;
  }
  const std::string_view after = platform::text::trim_white_space(offset.substr(at + 1));
  std::size_t n = 0;
  while (n < after.size() && after[n] >= '0' && after[n] <= '9') ++n;
  std::string_view digits = after.substr(0, n);
  if (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  std::string zone = "Etc/GMT";
  zone += sign;
  zone += digits;
  return zone;
}

}  // namespace

std::optional<std::string_view> windows_zone(std::string_view key) {
  if (key.size() < 3 || key.size() > 56) return std::nullopt;
  const auto it = std::lower_bound(kWindowsZoneNames.begin(), kWindowsZoneNames.end(), key,
                                   [](const WindowsZoneName& e, std::string_view k) { return e.key < k; });
  if (it == kWindowsZoneNames.end() || it->key != key) return std::nullopt;
  return it->zone;
}

std::optional<uint16_t> find_zone_by_any_name(std::string_view name, ExactZoneLookup exact) {
  if (auto z = exact(name)) return z;
  const std::string_view trimmed = platform::text::trim_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  std::string_view key = trimmed;
  std::optional<std::string_view> offset_text;
  if (trimmed.front() == '(') {
    const std::size_t close = trimmed.find(')', 1);
    if (close != std::string_view::npos) {
      offset_text = platform::text::trim_white_space(trimmed.substr(1, close - 1));
      key = trim_zone_name_start(trimmed.substr(close + 1));
    }
  } else if (trimmed.front() == '/') {
    std::string_view rest = trimmed.substr(1);
    if (std::count(rest.begin(), rest.end(), '/') >= 3) {
      const std::size_t first = rest.find('/');
      const std::size_t second = rest.find('/', first + 1);
      rest = rest.substr(second + 1);
      if (rest.size() >= 8 && rest.substr(0, 8) == "SystemV/") rest.remove_prefix(8);
    }
    if (auto z = exact(rest)) return z;
    key = rest;
  }
  if (auto target = windows_zone(key)) return exact(*target);
  if (!offset_text) return std::nullopt;
  const auto zone = etc_zone_of_offset(*offset_text);
  if (!zone) return std::nullopt;
  return exact(*zone);
}

}  // namespace generic::calendar
