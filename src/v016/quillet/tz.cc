// Time-zone names and rules.
#include "v016/quillet/tz.h"

#include <algorithm>
#include <exception>
#include <string>

#include <date/tz.h>

#include "platform/text/ascii.h"
#include "platform/text/white_space.h"
#include "v016/quillet/zone_names.h"

namespace v016::quillet {
namespace {

std::optional<uint16_t> table_zone(std::string_view name) {
  const auto it = std::lower_bound(kZoneNames.begin(), kZoneNames.end(), name);
  if (it == kZoneNames.end() || *it != name) return std::nullopt;
  return static_cast<uint16_t>(it - kZoneNames.begin());
}

std::optional<uint16_t> legacy_zone(std::string_view key) {
  if (key.size() < 3 || key.size() > 56) return std::nullopt;
  const auto it = std::lower_bound(kLegacyZoneNames.begin(), kLegacyZoneNames.end(), key,
                                   [](const LegacyZoneName& e, std::string_view k) { return e.key < k; });
  if (it == kLegacyZoneNames.end() || it->key != key) return std::nullopt;
  return it->zone;
}

std::string_view trim_leading(std::string_view s) {
  // Leading White_Space only: trim both ends of the text up to the first
  // non-space character and keep the tail.
  const std::string_view t = platform::text::trim_white_space(s);
  if (t.empty()) return t;
  return s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

const date::time_zone* library_zone(std::string_view name) {
  try {
    return date::locate_zone(std::string(name));
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

std::optional<Tz> Tz::from_zone_name(std::string_view name) {
  if (auto z = table_zone(name)) return named(*z);
  return std::nullopt;
}

std::optional<Tz> Tz::from_name(std::string_view name) {
  if (auto z = table_zone(name)) return named(*z);
  const std::string_view trimmed = platform::text::trim_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  std::string_view key = trimmed;
  std::optional<std::string_view> offset_part;
  if (trimmed.front() == '(') {
    const std::size_t close = trimmed.find(')', 1);
    if (close != std::string_view::npos) {
      offset_part = platform::text::trim_white_space(trimmed.substr(1, close - 1));
      key = trim_leading(trimmed.substr(close + 1));
    }
  } else if (trimmed.front() == '/') {
    std::string_view rest = trimmed.substr(1);
    if (std::count(rest.begin(), rest.end(), '/') >= 3) {
      const std::size_t first = rest.find('/');
      const std::size_t second = rest.find('/', first + 1);
      rest = rest.substr(second + 1);
      if (rest.size() >= 8 && rest.substr(0, 8) == "SystemV/") rest.remove_prefix(8);
    }
    if (auto z = table_zone(rest)) return named(*z);
    key = rest;
  }
  if (auto z = legacy_zone(key)) return named(*z);
  if (!offset_part) return std::nullopt;

  std::size_t at = offset_part->find('+');
  char sign = '-';
  if (at == std::string_view::npos) {
    at = offset_part->find('-');
    sign = '+';
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view before = platform::text::trim_white_space(offset_part->substr(0, at));
  if (!platform::text::equal_ignoring_ascii_case(before, "GMT") &&
      !platform::text::equal_ignoring_ascii_case(before, "UTC")) {
    return std::nullopt;
  }
  const std::string_view after = platform::text::trim_white_space(offset_part->substr(at + 1));
  std::size_t n = 0;
  while (n < after.size() && after[n] >= '0' && after[n] <= '9') ++n;
  std::string_view digits = after.substr(0, n);
  if (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  std::string zone = "Etc/GMT";
  zone += sign;
  zone += digits;
  if (auto z = table_zone(zone)) return named(*z);
  return std::nullopt;
}

std::string_view Tz::name() const { return kind_ == Kind::Named ? kZoneNames[zone()] : std::string_view(); }

std::optional<int32_t> Tz::offset_at(int64_t utc_seconds) const {
  if (kind_ == Kind::Floating) return 0;
  if (kind_ == Kind::Fixed) return value_;
  const auto* zone = library_zone(name());
  if (!zone) return std::nullopt;
  const auto info = zone->get_info(date::sys_seconds(std::chrono::seconds(utc_seconds)));
  return static_cast<int32_t>(info.offset.count());
}

std::vector<int64_t> Tz::resolve_local(int64_t local_seconds) const {
  if (kind_ != Kind::Named) return {local_seconds - (kind_ == Kind::Fixed ? value_ : 0)};
  const auto* zone = library_zone(name());
  if (!zone) return {};
  const auto info = zone->get_info(date::local_seconds(std::chrono::seconds(local_seconds)));
  switch (info.result) {
    case date::local_info::unique:
      return {local_seconds - info.first.offset.count()};
    case date::local_info::ambiguous:
      return {local_seconds - info.first.offset.count(), local_seconds - info.second.offset.count()};
    default:
      return {};
  }
}

}  // namespace v016::quillet
