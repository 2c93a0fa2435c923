// Generation of missing VTIMEZONE components from the zone data.
#include "v1/quillet/vtimezone.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>
#include <vector>

#include <date/tz.h>

#include "v1/quillet/datetime.h"
#include "v1/quillet/property_ids.h"
#include "v1/quillet/tz.h"
#include "v1/quillet/value_text.h"

namespace v1::quillet {
namespace icalendar::timezone {
namespace {

constexpr int64_t kLeapYearSeconds = 31622400;
constexpr std::size_t kMaxTransitions = 4096;

int64_t saturating_add_seconds(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return out;
}

int64_t frequency_seconds(ICalendarFrequency freq) {
  static constexpr int64_t kSeconds[] = {31622400, 2678400, 604800, 86400, 3600, 60, 1};
  return kSeconds[static_cast<std::size_t>(freq)];
}

ICalendarEntry plain_entry(uint8_t property, ICalendarValue value) {
  return ICalendarEntry{ICalendarProperty::known(property), {}, {std::move(value)}};
}

PartialDateTime utc_offset_value(int32_t offset) {
  const int32_t magnitude = offset < 0 ? -offset : offset;
  PartialDateTime p;
  p.tz_hour = static_cast<uint8_t>(magnitude / 3600);
  p.tz_minute = static_cast<uint8_t>(magnitude % 3600 / 60);
  p.tz_minus = offset < 0;
  return p;
}

PartialDateTime partial_of(const CivilDateTime& c) {
  PartialDateTime p;
  p.year = static_cast<uint16_t>(c.year);
  p.month = c.month;
  p.day = c.day;
  p.hour = c.hour;
  p.minute = c.minute;
  p.second = c.second;
  return p;
}

PartialDateTime utc_partial_of(int64_t seconds) {
  PartialDateTime p = partial_of(utc_date_time(seconds));
  p.set_utc();
  return p;
}

ICalendarWeekday icalendar_weekday(uint8_t weekday) {
  return weekday == 7 ? ICalendarWeekday::Sunday : static_cast<ICalendarWeekday>(weekday);
}

ICalendarRecurrenceRule yearly_rule(uint8_t month, int16_t ordinal, uint8_t weekday) {
  ICalendarRecurrenceRule rule;
  rule.freq = ICalendarFrequency::Yearly;
  rule.bymonth = {static_cast<ICalendarMonth>(month)};
  rule.byday = {ICalendarDay{ordinal, icalendar_weekday(weekday)}};
  return rule;
}

struct RunItem {
  std::size_t record = 0;
  int32_t year = 0;
  int32_t offset_from = 0;
  int32_t offset_to = 0;
  int16_t ordinal = 0;
  uint8_t month = 0, hour = 0, minute = 0, second = 0, weekday = 0;
};

struct TrailingSingle {
  std::size_t record = 0;
  uint8_t month = 0;
  int16_t ordinal = 0;
  uint8_t weekday = 0;
};

struct KindResult {
  // The record holding the kind's open-ended rule and its group's last record.
  std::optional<std::pair<std::size_t, std::size_t>> open_ended;
  std::optional<TrailingSingle> trailing_single;
};

// Folds the yearly repeating records of one kind into rules on the first of
// each run; marks the others for removal.
KindResult group_yearly(std::vector<ZoneTransition>& records, std::vector<bool>& remove, bool daylight,
                        int64_t range_end) {
  std::vector<RunItem> items;
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  for (std::size_t k = 1; k < records.size(); ++k) {
    const ZoneTransition& r = records[k];
    if (r.daylight != daylight) continue;
    const CivilDateTime local = utc_date_time(saturating_add_seconds(r.start, r.offset_from));
    RunItem item{k, local.year, r.offset_from, r.offset_to, 0, local.month, local.hour, local.minute,
                 local.second, local.weekday()};
    item.ordinal = local.day + 7 > days_in_month(local.year, local.month) ? -1 : static_cast<int16_t>((local.day - 1) / 7 + 1);
    bool continues = false;
    if (!items.empty()) {
      const RunItem& prev = items.back();
      const int32_t next_year = prev.year == std::numeric_limits<int32_t>::max() ? prev.year : prev.year + 1;
      continues = next_year == item.year && prev.month == item.month && prev.ordinal == item.ordinal &&
                  prev.hour == item.hour && prev.minute == item.minute && prev.second == item.second &&
                  prev.offset_from == item.offset_from && prev.offset_to == item.offset_to &&
                  prev.weekday == item.weekday && records[prev.record].name == r.name;
    }
    items.push_back(item);
    if (continues) {
      groups.back().second = items.size();
    } else {
      groups.emplace_back(items.size() - 1, items.size());
    }
  }
  KindResult result;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto [first, end] = groups[g];
    if (end - first < 2) continue;
    const RunItem& head = items[first];
    const std::size_t last_record = items[end - 1].record;
    ICalendarRecurrenceRule rule = yearly_rule(head.month, head.ordinal, head.weekday);
    const bool last_group = g + 1 == groups.size();
    if (last_group && saturating_add_seconds(records[last_record].start, kLeapYearSeconds) >= range_end) {
      result.open_ended = std::pair{head.record, last_record};
    } else {
      rule.until = utc_partial_of(records[last_record].start);
    }
    records[head.record].rule = std::move(rule);
    for (std::size_t i = first + 1; i < end; ++i) remove[items[i].record] = true;
  }
  if (!groups.empty() && groups.back().second - groups.back().first == 1) {
    const RunItem& single = items[groups.back().first];
    result.trailing_single = TrailingSingle{single.record, single.month, single.ordinal, single.weekday};
  }
  return result;
}

// The transitions of a named zone between the range's ends.
std::vector<ZoneTransition> zone_transitions(const date::time_zone& zone, int64_t range_start, int64_t range_end) {
  std::vector<ZoneTransition> records;
  const int64_t years = std::clamp<int64_t>((range_end - range_start) / kLeapYearSeconds, 0, 1024);
  records.reserve(static_cast<std::size_t>(2 * years + 2));
  const auto info_at = [&](int64_t t) { return zone.get_info(date::sys_seconds(std::chrono::seconds(t))); };
  const auto first = info_at(range_start);
  const int32_t first_offset = round_offset_to_minutes(static_cast<int32_t>(first.offset.count()));
  records.push_back(ZoneTransition{zone_abbreviation(first.abbrev), std::nullopt, range_start, first_offset,
                                   first_offset, first.save.count() != 0});
  int64_t t = range_start;
  while (records.size() < kMaxTransitions) {
    const auto current = info_at(t);
    const int64_t next = current.end.time_since_epoch().count();
    if (next <= t || next >= range_end) break;
    const auto info = info_at(next);
    records.push_back(ZoneTransition{zone_abbreviation(info.abbrev), std::nullopt, next, records.back().offset_to,
                                     round_offset_to_minutes(static_cast<int32_t>(info.offset.count())),
                                     info.save.count() != 0});
    t = next;
  }
  return records;
}

}  // namespace

void fold_yearly_transitions(std::vector<ZoneTransition>& records, int64_t range_end) {
  std::optional<int32_t> max_daylight, max_standard;
  for (const auto& r : records) {
    auto& max = r.daylight ? max_daylight : max_standard;
    max = std::max(max.value_or(r.offset_to), r.offset_to);
  }
  if (max_daylight && max_standard && *max_daylight < *max_standard) {
    for (auto& r : records) r.daylight = !r.daylight;
  }
  std::vector<bool> remove(records.size(), false);
  const KindResult standard = group_yearly(records, remove, false, range_end);
  const KindResult daylight = group_yearly(records, remove, true, range_end);
  if (standard.open_ended.has_value() != daylight.open_ended.has_value()) {
    const KindResult& open = standard.open_ended ? standard : daylight;
    const KindResult& other = standard.open_ended ? daylight : standard;
    const auto& single = other.trailing_single;
    if (single && saturating_add_seconds(records[single->record].start, kLeapYearSeconds) >= range_end) {
      records[single->record].rule = yearly_rule(single->month, single->ordinal, single->weekday);
    } else {
      const auto [rule_record, last_record] = *open.open_ended;
      records[rule_record].rule->until = utc_partial_of(records[last_record].start);
    }
  }
  std::vector<ZoneTransition> kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!remove[i]) kept.push_back(std::move(records[i]));
  }
  records = std::move(kept);
}

namespace {

struct DateSpan {
  bool seen = false;
  int64_t low = 0;
  int64_t high = 0;
  void add(int64_t t) {
    low = seen ? std::min(low, t) : t;
    high = seen ? std::max(high, t) : t;
    seen = true;
  }
};

void add_partial_to_span(DateSpan& span, const PartialDateTime& value) {
  const auto parsed = to_date_time(value);
  if (!parsed) return;
  span.add(utc_timestamp(parsed->first) - parsed->second.value_or(0));
}

bool is_timezone_part(const ICalendarComponent& c) {
  const uint8_t id = c.component_type.id;
  return id == ICalendarComponentType::kVtimezone || id == ICalendarComponentType::kStandard ||
         id == ICalendarComponentType::kDaylight;
}

bool is_dated_property(uint8_t id) {
  using namespace property_id;
  return id == kDtstart || id == kDtend || id == kDue || id == kRecurrenceId || id == kExdate || id == kRdate;
}

}  // namespace

CivilDateTime utc_date_time(int64_t seconds) {
  if (seconds < kMinInstantSeconds || seconds > kMaxInstantSeconds) return CivilDateTime{0, 1, 1, 0, 0, 0, 0};
  return CivilDateTime::from_local_seconds(seconds).value_or(CivilDateTime{0, 1, 1, 0, 0, 0, 0});
}

int64_t utc_timestamp(const CivilDateTime& value) {
  const int64_t seconds = value.local_seconds();
  if (seconds < kMinInstantSeconds || seconds > kMaxInstantSeconds) return 0;
  return seconds;
}

int32_t round_offset_to_minutes(int32_t offset) {
  const int64_t magnitude = offset < 0 ? -int64_t{offset} : offset;
  const int64_t rounded = (magnitude + 30) / 60 * 60;
  return static_cast<int32_t>(offset < 0 ? -rounded : rounded);
}

ICalendarComponent observance_component(ZoneTransition transition) {
  ICalendarComponent c;
  c.component_type = ICalendarComponentType::known(transition.daylight ? ICalendarComponentType::kDaylight
                                                                       : ICalendarComponentType::kStandard);
  const CivilDateTime local = utc_date_time(saturating_add_seconds(transition.start, transition.offset_from));
  c.entries.push_back(plain_entry(property_id::kDtstart, ICalendarValue{partial_of(local)}));
  c.entries.push_back(plain_entry(property_id::kTzoffsetfrom, ICalendarValue{utc_offset_value(transition.offset_from)}));
  c.entries.push_back(plain_entry(property_id::kTzoffsetto, ICalendarValue{utc_offset_value(transition.offset_to)}));
  if (transition.name) {
    c.entries.push_back(plain_entry(property_id::kTzname, ICalendarValue{ICalendarText{std::move(*transition.name)}}));
  }
  if (transition.rule) {
    c.entries.push_back(
        plain_entry(property_id::kRrule, ICalendarValue{Box<ICalendarRecurrenceRule>(std::move(*transition.rule))}));
  }
  return c;
}

}  // namespace icalendar::timezone

int64_t system_unix_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void add_missing_timezones(ICalendar& calendar, const UnixClock& clock) {
  using namespace icalendar::timezone;
  auto& components = calendar.components;
  if (components.empty() || components.front().component_type.id != ICalendarComponentType::kVcalendar) return;

  std::vector<std::string_view> defined;
  for (const auto& c : components) {
    if (c.component_type.id != ICalendarComponentType::kVtimezone) continue;
    for (const auto& entry : c.entries) {
      if (entry.name.id != property_id::kTzid || entry.values.empty()) continue;
      if (const auto* text = std::get_if<ICalendarText>(&entry.values.front().value)) defined.push_back(text->text);
    }
  }

  std::vector<std::string> missing;
  DateSpan span;
  int64_t longest_counted = 0;
  bool open_ended = false;
  for (const auto& c : components) {
    if (is_timezone_part(c)) continue;
    for (const auto& entry : c.entries) {
      for (const auto& param : entry.params) {
        if (param.name.id != ICalendarParameterName::kTzid) continue;
        const auto text = parameter_text(param.value);
        if (!text) continue;
        if (std::find(defined.begin(), defined.end(), *text) != defined.end()) continue;
        if (std::find(missing.begin(), missing.end(), *text) != missing.end()) continue;
        missing.emplace_back(*text);
      }
      if (is_dated_property(entry.name.id)) {
        for (const auto& value : entry.values) {
          if (const auto* p = std::get_if<PartialDateTime>(&value.value)) {
            add_partial_to_span(span, *p);
          } else if (const auto* period = std::get_if<Box<ICalendarPeriod>>(&value.value)) {
            add_partial_to_span(span, (*period)->start);
            if (const auto* end = std::get_if<PartialDateTime>(&(*period)->end)) add_partial_to_span(span, *end);
          }
        }
      } else if (entry.name.id == property_id::kRrule) {
        for (const auto& value : entry.values) {
          const auto* rule = std::get_if<Box<ICalendarRecurrenceRule>>(&value.value);
          if (!rule) continue;
          if ((*rule)->until) {
            add_partial_to_span(span, *(*rule)->until);
          } else if ((*rule)->count) {
            int64_t counted = 0;
            const int64_t interval = (*rule)->interval.value_or(1);
            if (__builtin_mul_overflow(int64_t{*(*rule)->count}, interval, &counted) ||
                __builtin_mul_overflow(counted, frequency_seconds((*rule)->freq), &counted)) {
              counted = std::numeric_limits<int64_t>::max();
            }
            longest_counted = std::max(longest_counted, counted);
          } else {
            open_ended = true;
          }
        }
      }
    }
  }
  if (missing.empty()) return;

  const int64_t now = clock();
  const int64_t now_year = utc_date_time(now).year;
  const int64_t low = span.seen ? span.low : now;
  const int64_t high = saturating_add_seconds(span.seen ? span.high : now, longest_counted);
  const int64_t start_year = std::clamp<int64_t>(utc_date_time(low).year, 1900, now_year + 100);
  int64_t end_base = utc_date_time(high).year;
  if (open_ended) end_base = std::max(end_base, now_year);
  const int64_t end_year = std::clamp<int64_t>(end_base + 2, start_year + 1, now_year + 102);
  const int64_t range_start = utc_timestamp(*CivilDateTime::make(start_year, 1, 1)) - 86400;
  const int64_t range_end = utc_timestamp(*CivilDateTime::make(end_year, 1, 1));

  for (const std::string& name : missing) {
    const auto tz = Tz::from_name(name);
    if (!tz || tz->is_floating()) continue;
    std::vector<ZoneTransition> records;
    if (tz->kind() == Tz::Kind::Fixed) {
      const int32_t offset = round_offset_to_minutes(tz->fixed_offset());
      records.push_back(ZoneTransition{std::nullopt, std::nullopt, range_start, offset, offset, false});
    } else {
      const auto* data = zone_data(tz->index());
      if (!data) continue;
      records = zone_transitions(*data, range_start, range_end);
      fold_yearly_transitions(records, range_end);
    }
    if (records.empty()) continue;
    const uint64_t n = components.size();
    const uint64_t m = records.size();
    if (n >= std::numeric_limits<uint32_t>::max() || n + 1 + m > std::numeric_limits<uint32_t>::max()) continue;
    ICalendarComponent zone;
    zone.component_type = ICalendarComponentType::known(ICalendarComponentType::kVtimezone);
    zone.entries.push_back(ICalendarEntry{ICalendarProperty::known(property_id::kTzid), {},
                                          {ICalendarValue{ICalendarText{name}}}});
    for (uint64_t i = 0; i < m; ++i) zone.component_ids.push_back(static_cast<uint32_t>(n + 1 + i));
    components.push_back(std::move(zone));
    for (auto& record : records) components.push_back(observance_component(std::move(record)));
    auto& root_ids = components.front().component_ids;
    const auto at = std::find_if(root_ids.begin(), root_ids.end(), [&](uint32_t id) {
      return id >= components.size() || components[id].component_type.id != ICalendarComponentType::kVtimezone;
    });
    root_ids.insert(at, static_cast<uint32_t>(n));
  }
}

}  // namespace v1::quillet
