// Alarm triggers, snoozed alarm ids, the alarm iterator and default alerts.
#include "v1/groupware/calendar_alarms.h"

#include <algorithm>

#include "platform/text/ascii.h"
#include "v1/quillet/datetime.h"
#include "v1/quillet/value_text.h"

namespace v1::groupware::calendar {
namespace {

using quillet::ICalendarEntry;
using PN = quillet::ICalendarParameterName;

constexpr int64_t kAlarmPartLimit = 2147483647;

bool alarm_is_property(const ICalendarEntry& entry, std::string_view name) {
  return !entry.name.is_other() && entry.name.as_str() == name;
}

std::optional<std::string_view> alarm_first_text(const ICalendarEntry& entry) {
  if (entry.values.empty()) return std::nullopt;
  return quillet::value_text(entry.values.front());
}

int32_t alarm_capped(uint64_t value, bool negative) {
  const auto capped = static_cast<int32_t>(std::min<uint64_t>(value, kAlarmPartLimit));
  return negative ? -capped : capped;
}

// Days and seconds of a duration, each capped, both negated when negative.
void alarm_duration_parts(const quillet::ICalendarDuration& d, int32_t& days, int32_t& seconds) {
  days = alarm_capped(uint64_t{d.weeks} * 7 + d.days, d.neg);
  seconds = alarm_capped(uint64_t{d.hours} * 3600 + uint64_t{d.minutes} * 60 + d.seconds, d.neg);
}

// The kind and parts of one TRIGGER entry; none when it gives no trigger.
std::optional<AlarmTrigger> alarm_read_trigger(const ICalendarEntry& entry) {
  bool from_end = false;
  std::optional<quillet::Tz> zone = quillet::Tz::floating();
  for (const auto& p : entry.params) {
    if (p.name == PN::known(PN::kRelated)) {
      if (const auto* related = std::get_if<quillet::ICalendarRelated>(&p.value.value))
        from_end = *related == quillet::ICalendarRelated::End;
    } else if (p.name == PN::known(PN::kTzid)) {
      if (const auto text = quillet::parameter_text(p.value)) {
        zone = quillet::Tz::from_name(*text);
        if (!zone) zone = quillet::Tz::floating();
      }
    }
  }
  const auto& value = entry.values.front().value;
  AlarmTrigger trigger;
  if (const auto* duration = std::get_if<quillet::ICalendarDuration>(&value)) {
    trigger.kind = from_end ? AlarmTrigger::kFromEnd : AlarmTrigger::kFromStart;
    alarm_duration_parts(*duration, trigger.days, trigger.seconds);
    return trigger;
  }
  if (const auto* date_time = std::get_if<quillet::PartialDateTime>(&value)) {
    const auto parsed = quillet::to_date_time(*date_time);
    if (!parsed) return std::nullopt;
    const auto zoned = quillet::Tz::resolve(*parsed, zone);
    if (!zoned) return std::nullopt;
    const auto time = static_cast<uint64_t>(quillet::datetime_to_timestamp(*zoned).seconds);
    trigger.kind = zoned->tz.is_floating() ? AlarmTrigger::kFloating : AlarmTrigger::kInstant;
    trigger.seconds = static_cast<int32_t>(static_cast<uint32_t>(time));
    trigger.high = static_cast<uint32_t>(time >> 32);
    return trigger;
  }
  return std::nullopt;
}

bool alarm_is_derived(const ICalendarEntry& entry) {
  for (const auto& p : entry.params) {
    if (p.name != PN::known(PN::kDerived)) continue;
    const auto* flag = std::get_if<bool>(&p.value.value);
    return flag != nullptr && *flag;
  }
  return false;
}

}  // namespace

std::optional<AlarmTrigger> AlarmTrigger::parse(const std::vector<ICalendarEntry>& entries, uint16_t component_index,
                                                uint16_t parent_index) {
  std::optional<AlarmTrigger> trigger;
  bool email = false;
  for (const auto& entry : entries) {
    if (alarm_is_property(entry, "TRIGGER")) {
      if (entry.values.empty()) return std::nullopt;
      trigger = alarm_read_trigger(entry);
    } else if (alarm_is_property(entry, "ACTION")) {
      const auto text = alarm_first_text(entry);
      if (text && platform::text::equal_ignoring_ascii_case(*text, "email")) email = true;
    } else if (alarm_is_property(entry, "DESCRIPTION") || alarm_is_property(entry, "SUMMARY")) {
      if (alarm_is_derived(entry)) continue;
      const auto text = alarm_first_text(entry);
      if (text && text->find("@email") != std::string_view::npos) email = true;
    }
  }
  if (!trigger) return std::nullopt;
  trigger->component_index = component_index;
  trigger->parent_index = parent_index;
  trigger->email = email ? 1 : 0;
  return trigger;
}

std::optional<std::string> SnoozedAlarmIds::next() {
  for (;;) {
    if (!related_) {
      while (entry_ < entries_.size()) {
        const ICalendarEntry& entry = entries_[entry_++];
        if (!alarm_is_property(entry, "RELATED-TO")) continue;
        const bool snooze = std::any_of(entry.params.begin(), entry.params.end(), [](const auto& p) {
          const auto* type = std::get_if<quillet::ICalendarRelationshipType>(&p.value.value);
          return p.name == PN::known(PN::kReltype) && type != nullptr &&
                 *type == quillet::ICalendarRelationshipType::Snooze;
        });
        const auto uid = alarm_first_text(entry);
        if (!snooze || !uid) continue;
        related_ = uid;
        component_ = 0;
        break;
      }
      if (!related_) return std::nullopt;
    }
    while (component_ < components_.size()) {
      const auto& component = components_[component_++];
      if (component.component_type != quillet::ICalendarComponentType::known(quillet::ICalendarComponentType::kValarm))
        continue;
      const auto uid = quillet::component_uid(component);
      if (!uid || *uid != *related_) continue;
      const auto jsid = std::find_if(component.entries.begin(), component.entries.end(),
                                     [](const ICalendarEntry& e) { return alarm_is_property(e, "JSID"); });
      if (jsid == component.entries.end()) continue;
      if (const auto text = alarm_first_text(*jsid)) return std::string(*text);
    }
    related_.reset();
  }
}

std::optional<AlarmInfo> AlarmIter::next() {
  while (position_ < components_.size()) {
    const std::size_t index = position_++;
    const auto& component = components_[index];
    const auto trigger = AlarmTrigger::parse(component.entries, static_cast<uint16_t>(index), 0);
    if (!trigger) continue;
    AlarmInfo info;
    SnoozedAlarmIds ids(component.entries, components_);
    while (auto id = ids.next()) info.snoozed.push_back(std::move(*id));
    info.kind = trigger->kind;
    info.days = trigger->days;
    info.seconds = trigger->seconds;
    info.high = trigger->high;
    info.component_index = trigger->component_index;
    info.email = trigger->email != 0;
    return info;
  }
  return std::nullopt;
}

void push_default_alarms(std::vector<AlarmEntry>& entries, const std::vector<DefaultAlert>& alerts, uint16_t first_id) {
  entries.reserve(entries.size() + alerts.size());
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    const DefaultAlert& alert = alerts[i];
    AlarmEntry entry;
    entry.kind = (alert.flags & DefaultAlert::kFromEnd) != 0 ? AlarmTrigger::kFromEnd : AlarmTrigger::kFromStart;
    alarm_duration_parts(alert.offset, entry.days, entry.seconds);
    entry.source = AlarmEntry::kDefaultAlert;
    entry.id = static_cast<uint16_t>(first_id + i);
    entry.email = (alert.flags & DefaultAlert::kEmail) != 0 ? 1 : 0;
    entries.push_back(entry);
  }
}

}  // namespace v1::groupware::calendar
