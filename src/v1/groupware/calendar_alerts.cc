// Calendar preferences, zone codes and custom zones, membership and the
// alarm recipient test.
#include "v1/groupware/calendar_alerts.h"

#include <algorithm>

#include "generic/trc/location.h"

namespace v1::groupware::calendar::alerts {
namespace {

using quillet::Tz;

const std::string* alerts_first_text(const quillet::ICalendarEntry& entry) {
  if (entry.values.empty()) return nullptr;
  const auto* text = std::get_if<quillet::ICalendarText>(&entry.values.front().value);
  return text ? &text->text : nullptr;
}

Tz alerts_view_zone(const StoredTimeZone& stored) {
  if (const auto* code = std::get_if<uint16_t>(&stored)) return zone_from_code(*code).value_or(Tz::floating());
  if (const auto* calendar = std::get_if<quillet::ICalendar>(&stored))
    return custom_zone(*calendar).value_or(Tz::floating());
  return Tz::floating();
}

}  // namespace

std::optional<Tz> zone_from_code(uint16_t code) {
  if (code < quillet::kZoneCount) return Tz::zone(code);
  if (code < 0x8000) return std::nullopt;
  const int32_t m = code - 0x8000;
  if (m == 0) return Tz::floating();
  if (m > 2880) return std::nullopt;
  return Tz::fixed(m * 60 - 86400);
}

std::optional<Tz> custom_zone(const quillet::ICalendar& calendar) {
  for (const auto& component : calendar.components) {
    if (component.component_type != quillet::ICalendarComponentType::known(quillet::ICalendarComponentType::kVtimezone))
      continue;
    bool tzid_seen = false;
    std::optional<Tz> by_tzid, by_location, by_cdo;
    for (const auto& entry : component.entries) {
      const std::string* text = alerts_first_text(entry);
      if (text == nullptr) continue;
      if (!entry.name.is_other() && entry.name.as_str() == "TZID") {
        tzid_seen = true;
        by_tzid = Tz::from_name(*text);
      } else if (entry.name.is_other() && entry.name.other == "X-LIC-LOCATION") {
        std::string_view location = *text;
        if (location.size() > 7 && location.starts_with("SystemV/")) location.remove_prefix(8);
        by_location = Tz::from_name(location);
      } else if (entry.name.is_other() && entry.name.other == "X-MICROSOFT-CDO-TZID") {
        const auto name = quillet::icalendar::timezone::cdo_zone_name(*text);
        by_cdo = name ? Tz::from_iana_name(*name) : std::nullopt;
      }
    }
    if (!tzid_seen) continue;
    if (by_tzid) return by_tzid;
    if (by_location) return by_location;
    if (by_cdo) return by_cdo;
  }
  return std::nullopt;
}

std::expected<std::reference_wrapper<const std::vector<PreferenceView>>, trc::Error> calendar_preferences(
    AlertsContext& context, const AlertsSource& source, uint32_t owner, uint32_t calendar) {
  const auto key = std::pair{owner, calendar};
  if (const auto it = context.preferences.find(key); it != context.preferences.end()) return std::cref(it->second);
  auto stored = source.read_calendar(owner, calendar);
  if (!stored) return std::unexpected(std::move(stored.error()).caused_by(TW_TRC_LOCATION));
  std::vector<PreferenceView> views;
  if (*stored) {
    views.reserve((*stored)->size());
    for (auto& entry : **stored) {
      views.push_back(PreferenceView{std::move(entry.default_alerts), alerts_view_zone(entry.time_zone),
                                     entry.account_id, (entry.flags & 1) != 0});
    }
  }
  const auto inserted = context.preferences.emplace(key, std::move(views)).first;
  return std::cref(inserted->second);
}

std::expected<bool, trc::Error> is_owner_or_member(AlertsContext& context, const AlertsSource& source, uint32_t owner,
                                                   uint32_t account) {
  if (account == owner) return true;
  const auto key = std::pair{owner, account};
  if (const auto it = context.membership.find(key); it != context.membership.end()) return it->second;
  auto groups = source.member_of(account);
  if (!groups) return std::unexpected(std::move(groups.error()).caused_by(TW_TRC_LOCATION));
  const bool member = std::find(groups->begin(), groups->end(), owner) != groups->end();
  context.membership.emplace(key, member);
  return member;
}

std::expected<bool, trc::Error> receives_alarms(AlertsContext& context, const AlertsSource& source,
                                                const std::vector<uint32_t>& calendars, uint32_t owner,
                                                uint32_t account) {
  std::optional<bool> fallback;
  for (const uint32_t calendar : calendars) {
    auto views = calendar_preferences(context, source, owner, calendar);
    if (!views) return std::unexpected(std::move(views.error()));
    const auto& list = views->get();
    const auto own =
        std::find_if(list.begin(), list.end(), [&](const PreferenceView& v) { return v.account_id == account; });
    bool answer = false;
    if (own != list.end()) {
      answer = own->receives_alarms;
    } else {
      if (!fallback) {
        auto member = is_owner_or_member(context, source, owner, account);
        if (!member) return std::unexpected(std::move(member.error()));
        fallback = *member;
      }
      answer = *fallback;
    }
    if (answer) return true;
  }
  return false;
}

}  // namespace v1::groupware::calendar::alerts
