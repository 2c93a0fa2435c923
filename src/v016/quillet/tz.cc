// Time-zone names and rules.
#include "v016/quillet/tz.h"

#include <algorithm>
#include <exception>
#include <string>

#include <date/tz.h>

#include "generic/calendar/zone_lookup.h"
#include "v016/quillet/zone_names.h"

namespace v016::quillet {
namespace {

std::optional<uint16_t> table_zone(std::string_view name) {
  const auto it = std::lower_bound(kZoneNames.begin(), kZoneNames.end(), name);
  if (it == kZoneNames.end() || *it != name) return std::nullopt;
  return static_cast<uint16_t>(it - kZoneNames.begin());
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
  if (auto z = generic::calendar::find_zone_by_any_name(name, table_zone)) return named(*z);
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
