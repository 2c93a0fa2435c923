// Zone lookups, lazily resolved zone data, zone codes and offsets, and the
// TZID map of a calendar.
#include "v1/quillet/tz.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

#include <date/tz.h>

#include "generic/calendar/zone_lookup.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/property_ids.h"

namespace v1::quillet {
namespace {

struct ZoneSlot {
  std::once_flag once;
  const date::time_zone* zone = nullptr;
};

std::array<ZoneSlot, kZoneCount>& zone_slots() {
  static std::array<ZoneSlot, kZoneCount> slots;
  return slots;
}

std::optional<uint16_t> table_index_of(std::string_view name) {
  if (name.size() < 2 || name.size() > 32) return std::nullopt;
  const auto it = std::lower_bound(kZoneNames.begin(), kZoneNames.end(), name);
  if (it == kZoneNames.end() || *it != name) return std::nullopt;
  return static_cast<uint16_t>(it - kZoneNames.begin());
}

// An exact name whose zone data is available.
std::optional<uint16_t> available_zone_index(std::string_view name) {
  const auto index = table_index_of(name);
  if (!index || !zone_data(*index)) return std::nullopt;
  return index;
}

// The X-MICROSOFT-CDO-TZID numbers 0 to 76 (52 and 57 have no zone).
constexpr std::string_view kCdoZoneNames[77] = {
    "UTC", "Europe/London", "Europe/Lisbon", "Europe/Paris", "Europe/Berlin", "Europe/Bucharest",
    "Europe/Prague", "Europe/Athens", "America/Sao_Paulo", "America/Halifax", "America/New_York",
    "America/Chicago", "America/Denver", "America/Los_Angeles", "America/Anchorage", "Pacific/Honolulu",
    "Pacific/Midway", "Pacific/Auckland", "Australia/Brisbane", "Australia/Adelaide", "Asia/Tokyo",
    "Asia/Singapore", "Asia/Bangkok", "Asia/Calcutta", "Asia/Muscat", "Asia/Tehran", "Asia/Baghdad",
    "Asia/Jerusalem", "America/St_Johns", "Atlantic/Azores", "America/Noronha", "Africa/Casablanca",
    "America/Argentina/Buenos_Aires", "America/Caracas", "America/Indiana/Indianapolis", "America/Bogota",
    "America/Edmonton", "America/Mexico_City", "America/Phoenix", "Pacific/Kwajalein", "Pacific/Fiji",
    "Asia/Magadan", "Australia/Hobart", "Pacific/Guam", "Australia/Darwin", "Asia/Shanghai", "Asia/Almaty",
    "Asia/Karachi", "Asia/Kabul", "Africa/Cairo", "Africa/Harare", "Europe/Moscow", "", "Atlantic/Cape_Verde",
    "Asia/Baku", "America/Guatemala", "Africa/Nairobi", "", "Asia/Yekaterinburg", "Europe/Helsinki",
    "America/Godthab", "Asia/Rangoon", "Asia/Kathmandu", "Asia/Irkutsk", "Asia/Krasnoyarsk", "America/Santiago",
    "Asia/Colombo", "Pacific/Tongatapu", "Asia/Vladivostok", "Africa/Luanda", "Asia/Yakutsk", "Asia/Dhaka",
    "Asia/Seoul", "Australia/Perth", "Asia/Kuwait", "Asia/Taipei", "Australia/Sydney"};

// The first value of an entry when it is a text.
const std::string* first_text_value(const ICalendarEntry& entry) {
  if (entry.values.empty()) return nullptr;
  const auto* text = std::get_if<ICalendarText>(&entry.values.front().value);
  return text ? &text->text : nullptr;
}

}  // namespace

const date::time_zone* zone_data(uint16_t index) {
  if (index >= kZoneCount) return nullptr;
  ZoneSlot& slot = zone_slots()[index];
  std::call_once(slot.once, [&] {
    try {
      slot.zone = date::locate_zone(std::string(kZoneNames[index]));
    } catch (const std::exception&) {
      slot.zone = nullptr;
    }
  });
  return slot.zone;
}

std::optional<Tz> Tz::from_iana_name(std::string_view name) {
  if (auto index = available_zone_index(name)) return zone(*index);
  return std::nullopt;
}

std::optional<Tz> Tz::from_name(std::string_view name) {
  if (auto index = generic::calendar::find_zone_by_any_name(name, available_zone_index)) return zone(*index);
  return std::nullopt;
}

std::string_view Tz::name() const {
  return kind_ == Kind::Zone && index() < kZoneCount ? kZoneNames[index()] : std::string_view();
}

int16_t Tz::code() const {
  switch (kind_) {
    case Kind::Zone:
      return static_cast<int16_t>(value_);
    case Kind::Floating:
      return static_cast<int16_t>(0x8000);
    case Kind::Fixed:
      break;
  }
  const int32_t minutes = value_ / 60 + 1440;
  return static_cast<int16_t>(static_cast<uint16_t>(0x8000 | (static_cast<uint16_t>(minutes) & 0x7FFF)));
}

int32_t Tz::offset_at(Instant instant) const {
  if (kind_ == Kind::Floating) return 0;
  if (kind_ == Kind::Fixed) return value_;
  const auto* data = zone_data(index());
  if (!data) return 0;
  const int64_t seconds = instant.nanoseconds < 0 ? instant.seconds - 1 : instant.seconds;
  const auto info = data->get_info(date::sys_seconds(std::chrono::seconds(seconds)));
  return static_cast<int32_t>(info.offset.count());
}

std::optional<CivilOffsets> Tz::civil_offsets(const CivilDateTime& local) const {
  if (kind_ == Kind::Floating) return CivilOffsets{};
  if (kind_ == Kind::Fixed) return CivilOffsets{value_, std::nullopt, false};
  const auto* data = zone_data(index());
  if (!data) return std::nullopt;
  const auto info = data->get_info(date::local_seconds(std::chrono::seconds(local.local_seconds())));
  CivilOffsets offsets;
  offsets.first = static_cast<int32_t>(info.first.offset.count());
  if (info.result != date::local_info::unique) offsets.second = static_cast<int32_t>(info.second.offset.count());
  offsets.gap = info.result == date::local_info::nonexistent;
  return offsets;
}

namespace icalendar::timezone {

std::optional<std::string> zone_abbreviation(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::string_view> cdo_zone_name(std::string_view number) {
  if (number.empty() || number.size() > 2) return std::nullopt;
  if (number.size() == 2 && number.front() == '0') return std::nullopt;
  std::size_t value = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value >= std::size(kCdoZoneNames) || kCdoZoneNames[value].empty()) return std::nullopt;
  return kCdoZoneNames[value];
}

TzidMap TzidMap::build(const std::vector<ICalendarComponent>& components) {
  TzidMap map;
  for (const auto& component : components) {
    if (component.component_type.id != ICalendarComponentType::kVtimezone) continue;
    std::optional<std::string_view> tzid;
    std::optional<Tz> candidates[3];
    for (const auto& entry : component.entries) {
      const std::string* text = first_text_value(entry);
      if (!text) continue;
      if (entry.name.id == property_id::kTzid) {
        tzid = *text;
        candidates[0] = Tz::from_name(*text);
      } else if (entry.name.is_other() && entry.name.other == "X-LIC-LOCATION") {
        std::string_view location = *text;
        if (location.size() >= 8 && location.substr(0, 8) == "SystemV/") location.remove_prefix(8);
        candidates[1] = Tz::from_name(location);
      } else if (entry.name.is_other() && entry.name.other == "X-MICROSOFT-CDO-TZID") {
        const auto zone_name = cdo_zone_name(*text);
        candidates[2] = zone_name ? Tz::from_iana_name(*zone_name) : std::nullopt;
      }
    }
    if (!tzid) continue;
    for (const auto& candidate : candidates) {
      if (candidate) {
        map.zones_.insert_or_assign(*tzid, *candidate);
        break;
      }
    }
  }
  return map;
}

Tz TzidMap::zone_of(std::string_view tzid) const {
  if (const auto it = zones_.find(tzid); it != zones_.end()) return it->second;
  if (auto tz = Tz::from_name(tzid)) return *tz;
  return default_zone_;
}

}  // namespace icalendar::timezone
}  // namespace v1::quillet
