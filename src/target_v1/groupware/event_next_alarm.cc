// Alarm holders and their next alarm; the stored calendars' preferences as
// the holders' source of default alerts and zones.
#include "target_v1/groupware/event_next_alarm.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "v1/common/cache/cached_principal.h"
#include "v1/common/server.h"
#include "v1/groupware/checked_archive_reader.h"
#include "v1/groupware/stored_objects.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/datetime.h"
#include "v1/store/archive_access.h"
#include "v1/store/codec/bitpack.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

using v1::quillet::ICalendarComponent;
using v1::quillet::ICalendarComponentType;
using v1::quillet::ICalendarEntry;
using v1::quillet::Tz;
using AlarmKind = v1::groupware::calendar::AlarmTrigger;

constexpr uint16_t kAlertWithTime = 0x1;
constexpr uint16_t kAlertEmail = 0x2;
constexpr uint16_t kAlertFromEnd = 0x4;
constexpr int64_t kAlarmDaySlack = 86400;
constexpr uint16_t kFloatingZoneCode = 0x8000;

int64_t alarm_add(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return out;
}

bool alarm_property_is(const ICalendarEntry& entry, std::string_view name) {
  return entry.name.is_other() ? entry.name.other == name : entry.name.as_str() == name;
}

const ICalendarEntry* alarm_find_property(const ICalendarComponent& component, std::string_view name) {
  for (const auto& entry : component.entries) {
    if (alarm_property_is(entry, name)) return &entry;
  }
  return nullptr;
}

const v1::quillet::PartialDateTime* alarm_first_date_time(const ICalendarEntry* entry) {
  if (entry == nullptr || entry->values.empty()) return nullptr;
  return std::get_if<v1::quillet::PartialDateTime>(&entry->values.front().value);
}

bool alarm_zone_code_valid(uint16_t code) {
  if ((code & 0x8000) != 0) return (code & 0x7FFF) <= 2880;
  return code < v1::quillet::kZoneCount;
}

// The Unix seconds of local seconds read in `zone` (as UTC without one).
int64_t alarm_local_to_unix(int64_t local, const std::optional<Tz>& zone) {
  if (!zone || zone->is_floating()) return local;
  const auto civil = v1::quillet::CivilDateTime::from_local_seconds(local);
  if (!civil) return local;
  const auto zoned = Tz::to_zoned(zone, *civil);
  if (!zoned) return local;
  return v1::quillet::datetime_to_timestamp(*zoned).seconds;
}

// The zone of a bound's code: a floating bound takes the holder's zone.
std::optional<Tz> alarm_bound_zone(uint16_t code, const std::optional<Tz>& holder_zone) {
  if (code == kFloatingZoneCode) return holder_zone;
  return alerts::zone_from_code(code);
}

uint16_t alarm_bound_code(uint16_t code, const std::optional<Tz>& holder_zone) {
  if (code != kFloatingZoneCode) return code;
  if (!holder_zone || holder_zone->is_floating()) return kFloatingZoneCode;
  return static_cast<uint16_t>(holder_zone->code());
}

// The ascending start offsets of a time range: one LEB128 number when that
// is the whole byte string, else a bit-packed list.
std::vector<uint32_t> alarm_instance_offsets(const v1::store::Bytes& bytes) {
  std::vector<uint32_t> out;
  std::size_t used = 0;
  const auto single = platform::codec::get_leb128(bytes, 5, 32, &used);
  if (single && used == bytes.size()) {
    out.push_back(static_cast<uint32_t>(*single));
    return out;
  }
  auto it = v1::store::codec::bitpack::BitpackIterator::over_list(v1::store::ByteView(bytes));
  while (auto next = it.next()) out.push_back(*next);
  return out;
}

// How a time range's component gives the recurrence id of an instance.
struct RecurrenceRule {
  bool recurs = false;
  // DTSTART minus RECURRENCE-ID in local seconds, when both are
  // date-times.
  std::optional<int64_t> distance;

  std::optional<int64_t> of(int64_t local_start) const {
    if (!recurs) return std::nullopt;
    if (distance) return alarm_add(local_start, -*distance);
    return local_start;
  }
};

std::optional<int64_t> alarm_local_seconds(const v1::quillet::PartialDateTime* value) {
  if (value == nullptr || !value->hour || !value->minute) return std::nullopt;
  const auto parsed = v1::quillet::to_date_time(*value);
  if (!parsed) return std::nullopt;
  return parsed->first.local_seconds();
}

RecurrenceRule recurrence_rule_of(const std::vector<ICalendarComponent>& components, uint16_t index) {
  RecurrenceRule out;
  if (index >= components.size()) return out;
  const ICalendarComponent& component = components[index];
  const ICalendarEntry* recurrence_id = alarm_find_property(component, "RECURRENCE-ID");
  out.recurs = recurrence_id != nullptr || alarm_find_property(component, "RRULE") != nullptr ||
               alarm_find_property(component, "RDATE") != nullptr;
  if (!out.recurs || recurrence_id == nullptr) return out;
  const auto start = alarm_local_seconds(alarm_first_date_time(alarm_find_property(component, "DTSTART")));
  const auto recurrence = alarm_local_seconds(alarm_first_date_time(recurrence_id));
  if (start && recurrence) out.distance = *start - *recurrence;
  return out;
}

struct Holder {
  uint32_t kind = 0;
  uint32_t account = 0;
  bool uses_defaults = false;
};

bool takes_default_alerts(const EventUserProperties& user) {
  return std::any_of(user.entries.begin(), user.entries.end(),
                     [](const auto& e) { return e.first == 0 && (e.second & 0x1) != 0; });
}

bool has_own_alerts(const EventUserProperties& user) {
  return std::any_of(user.entries.begin(), user.entries.end(), [](const auto& e) { return (e.second & 0x10) != 0; });
}

std::vector<Holder> alarm_holders(const NextAlarmInput& input) {
  std::vector<Holder> out{{0, input.owner, false}};
  std::vector<Holder> others;
  for (const EventUserProperties& user : *input.users) {
    if (user.account_id == input.owner) {
      if (takes_default_alerts(user)) out.front().uses_defaults = true;
      continue;
    }
    const bool defaults = takes_default_alerts(user);
    if (defaults || has_own_alerts(user)) others.push_back({1, user.account_id, defaults});
  }
  std::stable_sort(others.begin(), others.end(), [](const Holder& a, const Holder& b) {
    return std::pair{a.kind, a.account} < std::pair{b.kind, b.account};
  });
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

const alerts::PreferenceView* view_of(const std::vector<alerts::PreferenceView>& views, uint32_t account) {
  const auto it = std::find_if(views.begin(), views.end(),
                               [&](const alerts::PreferenceView& v) { return v.account_id == account; });
  return it == views.end() ? nullptr : &*it;
}

// The preference view that speaks for `holder` in one calendar: its own,
// else the owner's when it is the owner or a member of the owner.
std::expected<const alerts::PreferenceView*, v1::trc::Error> holder_view(alerts::AlertsContext& context,
                                                                          const alerts::AlertsSource& source,
                                                                          uint32_t owner, uint32_t calendar,
                                                                          uint32_t holder) {
  auto views = alerts::calendar_preferences(context, source, owner, calendar);
  if (!views) return std::unexpected(std::move(views.error()));
  const std::vector<alerts::PreferenceView>& list = views->get();
  if (const auto* own = view_of(list, holder)) return own;
  auto member = alerts::is_owner_or_member(context, source, owner, holder);
  if (!member) return std::unexpected(std::move(member.error()));
  if (!*member) return nullptr;
  return view_of(list, owner);
}

struct Candidate {
  int32_t kind = 0;
  int64_t offset = 0;  // relative kinds
  int64_t due = 0;     // absolute kinds, once resolved
  uint16_t source = 0;
  uint16_t identifier = 0;
  bool email = false;
  bool active = true;
};

int32_t alarm_capped_part(uint64_t value, bool negative) {
  const auto capped = static_cast<int32_t>(std::min<uint64_t>(value, 2147483647));
  return negative ? -capped : capped;
}

Candidate default_candidate(const alerts::DefaultAlert& alert, uint16_t position) {
  auto part = [&](std::size_t i) { return platform::codec::decode_fixed_le<uint32_t>(alert.field2.data() + i * 4); };
  const bool negative = alert.field1 != 0;
  const int32_t days = alarm_capped_part(uint64_t{part(0)} * 7 + part(1), negative);
  const int32_t seconds =
      alarm_capped_part(uint64_t{part(2)} * 3600 + uint64_t{part(3)} * 60 + alert.field3, negative);
  Candidate c;
  c.kind = (alert.field4 & kAlertFromEnd) != 0 ? AlarmKind::kFromEnd : AlarmKind::kFromStart;
  c.offset = int64_t{days} * 86400 + seconds;
  c.source = 2;
  c.identifier = position;
  c.email = (alert.field4 & kAlertEmail) != 0;
  return c;
}

// The holder's default alerts over the event's calendars, each id once,
// those whose with-time bit matches the event.
std::expected<std::vector<Candidate>, v1::trc::Error> default_candidates(alerts::AlertsContext& context,
                                                                         const alerts::AlertsSource& source,
                                                                         const NextAlarmInput& input,
                                                                         const Holder& holder, bool time_of_day) {
  std::vector<Candidate> out;
  if (!holder.uses_defaults) return out;
  std::set<std::string> taken;
  for (const uint32_t calendar : input.calendars) {
    auto view = holder_view(context, source, input.owner, calendar, holder.account);
    if (!view) return std::unexpected(std::move(view.error()));
    if (*view == nullptr) continue;
    for (const alerts::DefaultAlert& alert : (*view)->default_alerts) {
      if (((alert.field4 & kAlertWithTime) != 0) != time_of_day) continue;
      if (!taken.insert(alert.id).second) continue;
      out.push_back(default_candidate(alert, static_cast<uint16_t>(out.size())));
    }
  }
  return out;
}

// The holder's zone: the first calendar whose view for it has a fixed or
// named zone; none when no calendar has one.
std::expected<std::optional<Tz>, v1::trc::Error> holder_zone(alerts::AlertsContext& context,
                                                             const alerts::AlertsSource& source,
                                                             const NextAlarmInput& input, const Holder& holder) {
  for (const uint32_t calendar : input.calendars) {
    auto view = holder_view(context, source, input.owner, calendar, holder.account);
    if (!view) return std::unexpected(std::move(view.error()));
    if (*view != nullptr && !(*view)->time_zone.is_floating()) return std::optional<Tz>((*view)->time_zone);
  }
  return std::optional<Tz>();
}

// The wanted time of day of the event.
bool alarm_start_has_time(const ICalendarComponent& component) {
  if (const auto* show = alarm_find_property(component, "SHOW-WITHOUT-TIME"); show && !show->values.empty()) {
    const auto* flag = std::get_if<bool>(&show->values.front().value);
    if (flag != nullptr && *flag) return false;
  }
  const auto* start = alarm_first_date_time(alarm_find_property(component, "DTSTART"));
  if (start == nullptr) return true;
  return start->hour.has_value() && start->minute.has_value();
}

class NextAlarmScan {
 public:
  NextAlarmScan(const NextAlarmInput& input, const Holder& holder) : input_(input), holder_(holder) {}

  void range(const EventTimeRange& range, std::vector<Candidate> candidates, const std::optional<Tz>& zone) {
    if (!alarm_zone_code_valid(range.start_zone) || !alarm_zone_code_valid(range.end_zone)) return;
    const std::optional<Tz> start_zone = alarm_bound_zone(range.start_zone, zone);
    const std::optional<Tz> end_zone = alarm_bound_zone(range.end_zone, zone);
    for (Candidate& c : candidates) {
      if (c.kind == AlarmKind::kFromEnd) c.offset = alarm_add(c.offset, range.duration);
      if (c.kind == AlarmKind::kFloating) c.due = alarm_local_to_unix(c.due, zone);
      if (c.kind >= AlarmKind::kInstant) c.active = c.due > input_.now && (!has_best_ || c.due < best_);
    }
    const RecurrenceRule recurrence = recurrence_rule_of(*input_.components, range.component);
    for (const uint32_t offset : alarm_instance_offsets(range.instances)) {
      const int64_t start = alarm_add(input_.times->base, offset);
      const int64_t end = alarm_add(start, range.duration);
      bool any_active = false, any_absolute = false;
      int64_t smallest = std::numeric_limits<int64_t>::max();
      for (const Candidate& c : candidates) {
        if (!c.active) continue;
        any_active = true;
        if (c.kind >= AlarmKind::kInstant) {
          any_absolute = true;
        } else {
          smallest = std::min(smallest, c.offset);
        }
      }
      if (!any_active) break;
      if (!any_absolute && has_best_ && alarm_add(alarm_add(start, smallest), -kAlarmDaySlack) >= best_) break;
      for (Candidate& c : candidates) {
        if (!c.active) continue;
        int64_t due = c.due;
        if (c.kind < AlarmKind::kInstant) {
          const int64_t local = alarm_add(start, c.offset);
          if (alarm_add(local, kAlarmDaySlack) <= input_.now) continue;
          if (has_best_ && best_ <= alarm_add(local, -kAlarmDaySlack)) {
            c.active = false;
            continue;
          }
          due = alarm_local_to_unix(local, start_zone);
        }
        if (due <= input_.now || (has_best_ && due >= best_)) continue;
        has_best_ = true;
        best_ = due;
        AlarmEntry& e = entry_;
        e = AlarmEntry{};
        e.email = c.email;
        e.recurrence_id = recurrence.of(start);
        if (c.email) {
          e.event_start = alarm_local_to_unix(start, start_zone);
          e.event_end = alarm_local_to_unix(end, end_zone);
          e.start_zone = alarm_bound_code(range.start_zone, zone);
          e.end_zone = alarm_bound_code(range.end_zone, zone);
        }
        e.holder_kind = holder_.kind;
        e.holder_account = holder_.kind == 0 ? 0 : holder_.account;
        e.due = due;
        e.source = c.source;
        e.identifier = c.identifier;
        e.component = range.component;
      }
    }
  }

  std::optional<AlarmEntry> result() const {
    if (!has_best_) return std::nullopt;
    return entry_;
  }

 private:
  const NextAlarmInput& input_;
  const Holder& holder_;
  bool has_best_ = false;
  int64_t best_ = 0;
  AlarmEntry entry_;
};

// The event's own alarms of one component.
std::vector<Candidate> event_candidates(const EventTimes& times, uint16_t component) {
  std::vector<Candidate> out;
  for (const AlarmKind& alarm : times.alarms) {
    if (alarm.parent_index != component) continue;
    Candidate c;
    c.kind = alarm.kind;
    if (alarm.kind < AlarmKind::kInstant) {
      c.offset = int64_t{alarm.days} * 86400 + alarm.seconds;
    } else {
      c.due = alarm.time_value();
    }
    c.source = 0;
    c.identifier = alarm.component_index;
    c.email = alarm.email != 0;
    out.push_back(c);
  }
  return out;
}

bool needs_holder_zone(const EventTimes& times, const std::vector<Candidate>& defaults, bool owner) {
  for (const EventTimeRange& r : times.ranges) {
    if (r.start_zone == kFloatingZoneCode || r.end_zone == kFloatingZoneCode) return true;
  }
  if (owner) {
    for (const AlarmKind& alarm : times.alarms) {
      if (alarm.kind == AlarmKind::kFloating) return true;
    }
  }
  return std::any_of(defaults.begin(), defaults.end(),
                     [](const Candidate& c) { return c.kind == AlarmKind::kFloating; });
}

// A stored calendar's preference entries (53 bytes each, at root + 8).
std::vector<alerts::StoredPreference> stored_preferences(v1::store::ByteView payload, std::size_t root) {
  constexpr std::size_t kPreferenceSize = 53;
  constexpr std::size_t kAlertSize = 31;
  const v1::groupware::CheckedArchiveReader r(payload);
  std::vector<alerts::StoredPreference> out;
  const auto list = r.list(root + 8, kPreferenceSize);
  if (!list) return out;
  for (std::size_t i = 0; i < list->second; ++i) {
    const std::size_t p = list->first + i * kPreferenceSize;
    alerts::StoredPreference entry;
    entry.account_id = r.u32(p);
    entry.flags = platform::codec::decode_fixed_le<uint16_t>(payload.data() + p + 34);
    switch (r.u8(p + 36)) {
      case 0: entry.time_zone = platform::codec::decode_fixed_le<uint16_t>(payload.data() + p + 37); break;
      case 1:
        if (auto calendar = v1::quillet::read_archived_icalendar(payload.first(p + 37 + 8))) {
          entry.time_zone = std::move(*calendar);
        }
        break;
      default: break;
    }
    if (const auto alerts_list = r.list(p + 45, kAlertSize)) {
      for (std::size_t k = 0; k < alerts_list->second; ++k) {
        const std::size_t a = alerts_list->first + k * kAlertSize;
        alerts::DefaultAlert alert;
        alert.id = std::string(r.text(a).value_or(""));
        alert.field1 = r.u8(a + 8);
        std::copy_n(payload.data() + a + 9, alert.field2.size(), alert.field2.begin());
        alert.field3 = r.u32(a + 25);
        alert.field4 = platform::codec::decode_fixed_le<uint16_t>(payload.data() + a + 29);
        entry.default_alerts.push_back(std::move(alert));
      }
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

bool event_has_time_of_day(const std::vector<ICalendarComponent>& components) {
  for (const ICalendarComponent& component : components) {
    const auto id = component.component_type.id;
    if (component.component_type.is_other() ||
        (id != ICalendarComponentType::kVevent && id != ICalendarComponentType::kVtodo)) {
      continue;
    }
    if (alarm_find_property(component, "RECURRENCE-ID") != nullptr) continue;
    return alarm_start_has_time(component);
  }
  return true;
}

std::expected<std::vector<AlarmEntry>, v1::trc::Error> next_alarms(alerts::AlertsContext& context,
                                                                   const alerts::AlertsSource& source,
                                                                   const NextAlarmInput& input) {
  std::vector<AlarmEntry> out;
  if (!input.alarms_enabled || (input.flags & 0x8) != 0) return out;
  const bool time_of_day = event_has_time_of_day(*input.components);
  for (const Holder& holder : alarm_holders(input)) {
    auto defaults = default_candidates(context, source, input, holder, time_of_day);
    if (!defaults) return std::unexpected(std::move(defaults.error()));
    const bool owner = holder.kind == 0;
    // Own alerts of other accounts are never copied, so a holder without
    // default alerts has nothing that can fire.
    const bool considered = owner ? (!input.times->alarms.empty() || !defaults->empty()) : !defaults->empty();
    if (!considered) continue;
    auto reaches = alerts::receives_alarms(context, source, input.calendars, input.owner, holder.account);
    if (!reaches) return std::unexpected(std::move(reaches.error()));
    if (!*reaches) continue;
    std::optional<Tz> zone;
    if (needs_holder_zone(*input.times, *defaults, owner)) {
      auto found = holder_zone(context, source, input, holder);
      if (!found) return std::unexpected(std::move(found.error()));
      zone = *found;
    }
    NextAlarmScan scan(input, holder);
    for (const EventTimeRange& range : input.times->ranges) {
      std::vector<Candidate> candidates;
      if (owner) candidates = event_candidates(*input.times, range.component);
      candidates.insert(candidates.end(), defaults->begin(), defaults->end());
      scan.range(range, std::move(candidates), zone);
    }
    if (auto entry = scan.result()) out.push_back(*entry);
  }
  return out;
}

alerts::AlertsSource store_alerts_source(const v1::store::Store& store, const v1::common::Server& server) {
  alerts::AlertsSource source;
  source.read_calendar = [&store](uint32_t owner, uint32_t calendar)
      -> std::expected<std::optional<std::vector<alerts::StoredPreference>>, v1::trc::Error> {
    auto stored = store.get_archive(v1::store::ValueKey{owner, 8, calendar, v1::store::Property{50}});
    if (!stored) return std::unexpected(std::move(stored.error()));
    if (!*stored) return std::optional<std::vector<alerts::StoredPreference>>();
    auto opened = v1::store::access(std::move(**stored), v1::store::archived_root::kCalendar,
                                    [](v1::store::ByteView payload) -> std::expected<void, std::string> {
                                      auto view = v1::groupware::ArchivedCalendar::view(payload);
                                      if (!view) return std::unexpected(view.error().to_string());
                                      return {};
                                    });
    if (!opened) return std::unexpected(std::move(opened.error()).caused_by(TW_TRC_LOCATION));
    return std::optional<std::vector<alerts::StoredPreference>>(
        stored_preferences(v1::store::ByteView(opened->archive.payload), opened->root_offset));
  };
  source.member_of = [&server](uint32_t account) -> std::expected<std::vector<uint32_t>, v1::trc::Error> {
    auto principal = server.try_principal(account);
    if (!principal) return std::unexpected(std::move(principal.error()));
    if (!*principal) return std::vector<uint32_t>{};
    return (**principal)->member_of;
  };
  return source;
}

}  // namespace target_v1::groupware
