// Recurrence expansion: the component scan, each component's start, end
// and length, the RDATE instances, overrides, series masters with their
// EXDATE sets and rule occurrences, and the remaining overrides aligned
// with their series.
#include "v1/groupware/calendar_expand.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "generic/calendar/names.h"
#include "v1/quillet/tz.h"
#include "v1/quillet/value_text.h"

namespace v1::groupware::calendar {
namespace {

using quillet::CivilDateTime;
using quillet::ExactSpan;
using quillet::ICalendarComponent;
using quillet::ICalendarComponentType;
using quillet::ICalendarEntry;
using quillet::ICalendarFrequency;
using quillet::NominalSpan;
using quillet::TimeSpan;
using quillet::Tz;
using quillet::ZonedDateTime;
using CT = ICalendarComponentType;
using Parsed = std::pair<CivilDateTime, std::optional<int32_t>>;
using quillet::icalendar::timezone::TzidMap;

constexpr uint64_t kSharedWorkBudget = 1000000;

// ---------------------------------------------------------------- rule checks

int64_t expand_instant_key(const ZonedDateTime& value) {
  return quillet::datetime_to_timestamp(value).seconds;
}

uint8_t expand_weekday_number(quillet::ICalendarWeekday w) {
  return w == quillet::ICalendarWeekday::Sunday ? 7 : static_cast<uint8_t>(w);
}

template <class T>
std::optional<T> expand_first_outside(const std::vector<T>& list, int64_t lo, int64_t hi, bool zero_allowed) {
  for (const T& v : list) {
    const auto n = static_cast<int64_t>(v);
    if (n < lo || n > hi || (!zero_allowed && n == 0)) return v;
  }
  return std::nullopt;
}

// The until bound in the start zone; none when it cannot be used.
std::optional<ZonedDateTime> expand_until(const quillet::PartialDateTime& until, const Tz& zone, bool date_only) {
  const auto parsed = quillet::to_date_time(until);
  if (!parsed) return std::nullopt;
  const auto& [civil, offset] = *parsed;
  if (!offset) return Tz::resolve({civil, std::nullopt}, zone);
  if (!date_only) return Tz::resolve(*parsed, zone);
  auto day = civil;
  if (civil.hour >= 12) {
    const auto next = civil.plus_days(1);
    if (!next) return std::nullopt;
    day = *next;
  }
  const auto last = CivilDateTime::make(day.year, day.month, day.day, 23, 59, 59, 999999999);
  if (!last) return std::nullopt;
  return Tz::resolve({*last, std::nullopt}, zone);
}

// ---------------------------------------------------------------- scan records

struct TimedValue {
  std::optional<Parsed> value;
  std::optional<std::string_view> tzid;
};

struct RdatePeriodItem {
  Parsed start;
  std::optional<Parsed> end;
  std::optional<quillet::ICalendarDuration> duration;
  std::optional<std::string_view> tzid;
};

struct ComponentScan {
  bool dtstart_seen = false;
  TimedValue dtstart;
  bool time_of_day = false;
  std::optional<TimedValue> dtend;
  std::optional<quillet::ICalendarDuration> duration;
  const quillet::ICalendarRecurrenceRule* rule = nullptr;
  std::optional<std::string_view> uid;
  int64_t sequence = 0;
  std::optional<TimedValue> recurrence_id;
  bool range = false;
  std::optional<TimedValue> due;
  std::vector<TimedValue> rdates;
  std::vector<RdatePeriodItem> rdate_periods;
  std::vector<TimedValue> exdates;
};

bool expand_is_property(const ICalendarEntry& entry, std::string_view name) {
  return !entry.name.is_other() && entry.name.as_str() == name;
}

const quillet::PartialDateTime* expand_first_date_time(const ICalendarEntry& entry) {
  if (entry.values.empty()) return nullptr;
  return std::get_if<quillet::PartialDateTime>(&entry.values.front().value);
}

ComponentScan expand_scan(const ICalendarComponent& component, bool is_todo) {
  ComponentScan s;
  for (const auto& entry : component.entries) {
    if (entry.values.empty()) continue;
    const auto tzid = quillet::entry_tzid(entry);
    const auto& first = entry.values.front().value;
    if (expand_is_property(entry, "DTSTART")) {
      if (const auto* dt = expand_first_date_time(entry)) {
        s.dtstart_seen = true;
        s.dtstart = TimedValue{quillet::to_date_time(*dt), tzid};
        s.time_of_day = dt->hour.has_value() && dt->minute.has_value();
      }
    } else if (expand_is_property(entry, "DTEND")) {
      if (const auto* dt = expand_first_date_time(entry)) {
        if (auto v = quillet::to_date_time(*dt)) s.dtend = TimedValue{v, tzid};
      }
    } else if (expand_is_property(entry, "DURATION")) {
      if (const auto* d = std::get_if<quillet::ICalendarDuration>(&first)) s.duration = *d;
    } else if (expand_is_property(entry, "RRULE")) {
      if (const auto* r = std::get_if<quillet::Box<quillet::ICalendarRecurrenceRule>>(&first)) s.rule = &**r;
    } else if (expand_is_property(entry, "UID")) {
      if (const auto* t = std::get_if<quillet::ICalendarText>(&first)) s.uid = t->text;
    } else if (expand_is_property(entry, "SEQUENCE")) {
      if (const auto* n = std::get_if<int64_t>(&first)) s.sequence = *n;
    } else if (expand_is_property(entry, "RECURRENCE-ID")) {
      if (const auto* dt = expand_first_date_time(entry)) {
        if (auto v = quillet::to_date_time(*dt)) {
          s.recurrence_id = TimedValue{v, tzid};
          s.range = std::any_of(entry.params.begin(), entry.params.end(), [](const auto& p) {
            return p.name == quillet::ICalendarParameterName::known(quillet::ICalendarParameterName::kRange);
          });
        }
      }
    } else if (expand_is_property(entry, "DUE")) {
      if (!is_todo || s.due) continue;
      if (const auto* dt = expand_first_date_time(entry)) {
        if (auto v = quillet::to_date_time(*dt)) s.due = TimedValue{v, tzid};
      }
    } else if (expand_is_property(entry, "RDATE")) {
      for (const auto& value : entry.values) {
        if (const auto* dt = std::get_if<quillet::PartialDateTime>(&value.value)) {
          if (auto v = quillet::to_date_time(*dt)) s.rdates.push_back(TimedValue{v, tzid});
        } else if (const auto* period = std::get_if<quillet::Box<quillet::ICalendarPeriod>>(&value.value)) {
          const auto start = quillet::to_date_time((*period)->start);
          if (!start) continue;
          RdatePeriodItem item{*start, std::nullopt, std::nullopt, tzid};
          if (const auto* end = std::get_if<quillet::PartialDateTime>(&(*period)->end)) {
            item.end = quillet::to_date_time(*end);
            if (!item.end) continue;
          } else {
            item.duration = std::get<quillet::ICalendarDuration>((*period)->end);
          }
          s.rdate_periods.push_back(item);
        }
      }
    } else if (expand_is_property(entry, "EXDATE")) {
      for (const auto& value : entry.values) {
        if (const auto* dt = std::get_if<quillet::PartialDateTime>(&value.value)) {
          if (auto v = quillet::to_date_time(*dt)) s.exdates.push_back(TimedValue{v, tzid});
        }
      }
    }
  }
  return s;
}

// A duration as a calendar part (days) and an exact part (seconds); none
// when the days exceed 2147483647.
std::optional<NominalSpan> expand_duration_span(const quillet::ICalendarDuration& d) {
  const uint64_t days = uint64_t{d.weeks} * 7 + d.days;
  if (days > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  const int64_t exact = int64_t{d.hours} * 3600 + int64_t{d.minutes} * 60 + d.seconds;
  const int64_t civil = static_cast<int64_t>(days) * 86400;
  return NominalSpan{ExactSpan{d.neg ? -civil : civil, 0}, ExactSpan{d.neg ? -exact : exact, 0}};
}

// ---------------------------------------------------------------- overrides

using TypeKey = std::pair<uint8_t, std::string>;
TypeKey expand_type_key(const CT& type) { return {type.id, type.is_other() ? type.other : std::string()}; }

struct SeriesKey {
  TypeKey type;
  std::optional<std::string> uid;
  friend auto operator<=>(const SeriesKey&, const SeriesKey&) = default;
};

struct OverrideRecord {
  SeriesKey series;
  ZonedDateTime start;
  ZonedDateTime end;
  // The override's own length when it has an end of its own (DTEND,
  // DURATION or DUE); else its instances take the series' length.
  std::optional<TimeSpan> own_length;
  uint32_t component = 0;
  int64_t sequence = 0;
  bool range = false;
};

// The instance of an override starting at `start`.
std::optional<Instance> expand_build_instance(const OverrideRecord& record, const ZonedDateTime& start,
                                              const TimeSpan& series_length) {
  const auto end = start.add(record.own_length ? *record.own_length : series_length);
  if (!end) return std::nullopt;
  return Instance{start, *end, record.component};
}

using InstantKey = std::tuple<SeriesKey, int64_t>;
using LocalKey = std::tuple<SeriesKey, CivilDateTime>;

struct OverrideTables {
  std::map<InstantKey, OverrideRecord> by_instant;
  std::map<LocalKey, OverrideRecord> by_local;

  template <class Map, class Key>
  static void put(Map& map, const Key& key, OverrideRecord record) {
    const auto it = map.find(key);
    if (it != map.end() && record.sequence < it->second.sequence) return;
    map.insert_or_assign(key, std::move(record));
  }

  std::optional<OverrideRecord> take(const SeriesKey& series, const ZonedDateTime& start) {
    if (const auto it = by_instant.find({series, expand_instant_key(start)}); it != by_instant.end()) {
      OverrideRecord record = std::move(it->second);
      by_instant.erase(it);
      return record;
    }
    if (const auto it = by_local.find({series, start.date_time}); it != by_local.end()) {
      OverrideRecord record = std::move(it->second);
      by_local.erase(it);
      return record;
    }
    return std::nullopt;
  }
};

// ---------------------------------------------------------------- components

struct Master {
  const ComponentScan* scan = nullptr;
  uint32_t component = 0;
  SeriesKey series;
  ZonedDateTime start;
  Tz start_zone = Tz::floating();
  std::optional<Tz> dtstart_tzid_zone;
  TimeSpan length;
  bool date_only = false;
  bool dtstart_dropped = false;
  std::vector<Instance> rdate_instances;
};

struct SeriesEntry {
  Tz zone = Tz::floating();
  TimeSpan length;
};

std::optional<Tz> expand_zone_for(const TzidMap& tzids, const std::optional<std::string_view>& tzid,
                                  const std::optional<Tz>& fallback) {
  if (!tzid) return fallback;
  return tzids.zone_of(*tzid);
}

// The RDATE instances of a component, duplicates by start instant removed.
std::vector<Instance> expand_rdate_instances(const ComponentScan& s, const TzidMap& tzids, const Tz& dtstart_zone,
                                             const TimeSpan& length, uint32_t component) {
  std::vector<Instance> out;
  std::set<int64_t> seen;
  const auto push = [&](const ZonedDateTime& start, const ZonedDateTime& end) {
    if (seen.insert(expand_instant_key(start)).second) out.push_back(Instance{start, end, component});
  };
  for (const auto& item : s.rdates) {
    const auto start = Tz::resolve(*item.value, expand_zone_for(tzids, item.tzid, dtstart_zone));
    if (!start) continue;
    const auto end = start->add(length);
    if (end) push(*start, *end);
  }
  for (const auto& item : s.rdate_periods) {
    const auto zone = expand_zone_for(tzids, item.tzid, dtstart_zone);
    const auto start = Tz::resolve(item.start, zone);
    if (!start) continue;
    std::optional<ZonedDateTime> end;
    if (item.end) {
      end = Tz::resolve(*item.end, zone);
    } else if (const auto span = expand_duration_span(*item.duration)) {
      end = start->add_span(*span);
    }
    if (end) push(*start, *end);
  }
  return out;
}

class Expander {
 public:
  Expander(const std::vector<ICalendarComponent>& components, uint64_t limit)
      : components_(components), tzids_(TzidMap::build(components)), limit_(limit) {}

  Expansion run() {
    std::vector<ComponentScan> scans(components_.size());
    for (std::size_t i = 0; i < components_.size(); ++i) {
      const auto& type = components_[i].component_type;
      if (type.is_other() || (type.id != CT::kVevent && type.id != CT::kVtodo && type.id != CT::kVjournal &&
                              type.id != CT::kVfreebusy))
        continue;
      scans[i] = expand_scan(components_[i], type.id == CT::kVtodo);
      evaluate(scans[i], static_cast<uint32_t>(i));
    }
    for (auto& master : masters_) expand_series(master);
    for (auto& [key, record] : overrides_.by_instant) align(record);
    for (auto& [key, record] : overrides_.by_local) align(record);
    return std::move(result_);
  }

 private:
  void error(ExpandError::Kind kind, uint32_t component) {
    ExpandError e;
    e.kind = kind;
    e.component = component;
    result_.errors.push_back(std::move(e));
  }

  void evaluate(const ComponentScan& s, uint32_t index) {
    const auto& type = components_[index].component_type;
    const bool is_event = type.id == CT::kVevent;
    const bool is_todo = type.id == CT::kVtodo;
    if (!s.dtstart_seen || !s.dtstart.value) {
      if (is_event) error(ExpandError::Kind::MissingStart, index);
      return;
    }
    const auto dtstart_zone = expand_zone_for(tzids_, s.dtstart.tzid, Tz::floating());
    const auto start = Tz::resolve(*s.dtstart.value, dtstart_zone);
    if (!start) return error(ExpandError::Kind::StartNotResolvable, index);

    TimeSpan length = ExactSpan{};
    std::optional<TimeSpan> own_length;
    std::optional<ZonedDateTime> end;
    const auto end_from = [&](const TimedValue& v) -> bool {
      const auto placed = Tz::resolve(*v.value, expand_zone_for(tzids_, v.tzid, dtstart_zone));
      if (!placed) return false;
      end = placed;
      if (s.time_of_day) {
        length = ExactSpan{expand_instant_key(*placed) - expand_instant_key(*start), 0};
      } else {
        length = NominalSpan{ExactSpan{(placed->date_time.days() - start->date_time.days()) * 86400, 0}, ExactSpan{}};
      }
      own_length = length;
      return true;
    };
    if (s.dtend) {
      if (!end_from(*s.dtend)) return error(ExpandError::Kind::EndNotResolvable, index);
    } else if (s.duration) {
      const auto span = expand_duration_span(*s.duration);
      if (!span) return error(ExpandError::Kind::LengthOutOfRange, index);
      length = *span;
      own_length = length;
      end = start->add_span(*span);
      if (!end) return error(ExpandError::Kind::LengthOutOfRange, index);
    } else if (is_todo && s.due) {
      if (!end_from(*s.due)) return error(ExpandError::Kind::EndNotResolvable, index);
    } else {
      if (!s.time_of_day && !is_todo) length = NominalSpan{ExactSpan{86400, 0}, ExactSpan{}};
      end = start->add(length);
      if (!end) return error(ExpandError::Kind::LengthOutOfRange, index);
    }

    std::optional<ZonedDateTime> recurrence_id;
    if (s.recurrence_id) {
      recurrence_id = Tz::resolve(*s.recurrence_id->value,
                                  expand_zone_for(tzids_, s.recurrence_id->tzid, Tz::floating()));
    }
    auto rdates = expand_rdate_instances(s, tzids_, dtstart_zone.value_or(Tz::floating()), length, index);
    const int64_t start_key = expand_instant_key(*start);
    const bool dtstart_dropped = std::any_of(rdates.begin(), rdates.end(), [&](const Instance& i) {
      return expand_instant_key(i.start) == start_key;
    });
    const SeriesKey series{expand_type_key(type), s.uid ? std::optional<std::string>(*s.uid) : std::nullopt};

    if (recurrence_id) {
      result_.instances.insert(result_.instances.end(), rdates.begin(), rdates.end());
      OverrideRecord record{series, *start, *end, own_length, index, s.sequence, s.range};
      if (recurrence_id->tz.is_floating()) {
        OverrideTables::put(overrides_.by_local, LocalKey{series, recurrence_id->date_time}, std::move(record));
      } else {
        OverrideTables::put(overrides_.by_instant, InstantKey{series, expand_instant_key(*recurrence_id)},
                            std::move(record));
      }
      return;
    }
    if (s.rule != nullptr || !rdates.empty() || !s.exdates.empty()) {
      Master m;
      m.scan = &s;
      m.component = index;
      m.series = series;
      m.start = *start;
      m.start_zone = start->tz;
      m.dtstart_tzid_zone = dtstart_zone;
      m.length = length;
      m.date_only = !s.time_of_day;
      m.dtstart_dropped = dtstart_dropped;
      m.rdate_instances = std::move(rdates);
      masters_.push_back(std::move(m));
      return;
    }
    result_.instances.push_back(Instance{*start, *end, index});
  }

  void expand_series(Master& m) {
    std::set<int64_t> exdates;
    for (const auto& item : m.scan->exdates) {
      const auto placed = Tz::resolve(*item.value, expand_zone_for(tzids_, item.tzid, m.dtstart_tzid_zone));
      if (placed) exdates.insert(expand_instant_key(*placed));
    }
    std::set<int64_t> rdate_instants;
    std::vector<Instance> own = m.rdate_instances;
    for (const auto& i : own) rdate_instants.insert(expand_instant_key(i.start));
    if (m.scan->rule == nullptr && !m.dtstart_dropped) {
      if (const auto end = m.start.add(m.length)) own.push_back(Instance{m.start, *end, m.component});
    }
    for (const auto& instance : own) {
      if (auto record = overrides_.take(m.series, instance.start)) {
        if (auto built = expand_build_instance(*record, record->start, m.length)) result_.instances.push_back(*built);
      } else if (!exdates.contains(expand_instant_key(instance.start))) {
        result_.instances.push_back(instance);
      }
    }
    if (m.scan->rule != nullptr) expand_rule(m, exdates, rdate_instants);
    series_.try_emplace(m.series, SeriesEntry{m.start_zone, m.length});
  }

  void expand_rule(const Master& m, const std::set<int64_t>& exdates, const std::set<int64_t>& rdate_instants) {
    auto iter = prepare_rule(*m.scan->rule, m.start, m.start_zone, m.date_only, shared_budget_);
    if (!iter) {
      iter.error().component = m.component;
      result_.errors.push_back(std::move(iter.error()));
      return;
    }
    if (limit_ == 0) return;
    struct Pending {
      TimeSpan shift;
      TimeSpan length;
      uint32_t component;
    };
    std::optional<Pending> pending;
    uint32_t last_component = m.component;
    while (limit_ > 0) {
      const auto occurrence = iter->next();
      if (!occurrence) break;
      --limit_;
      const ZonedDateTime& s = *occurrence;
      const int64_t key = expand_instant_key(s);
      if (rdate_instants.contains(key)) continue;
      if (auto record = overrides_.take(m.series, s)) {
        const auto built = expand_build_instance(*record, record->start, m.length);
        if (!built) continue;
        result_.instances.push_back(*built);
        last_component = built->component;
        if (record->range) {
          TimeSpan shift = s.tz.code() == built->start.tz.code()
                               ? TimeSpan{NominalSpan{ExactSpan{built->start.date_time.local_seconds() -
                                                                    s.date_time.local_seconds(),
                                                                0},
                                                      ExactSpan{}}}
                               : TimeSpan{ExactSpan{expand_instant_key(built->start) - key, 0}};
          pending = Pending{shift, record->own_length ? *record->own_length : m.length, record->component};
        }
        continue;
      }
      if (exdates.contains(key)) continue;
      ZonedDateTime start = s;
      if (pending) {
        const auto moved = s.add(pending->shift);
        if (!moved) continue;
        start = *moved;
      }
      const auto end = start.add(pending ? pending->length : m.length);
      if (!end) continue;
      const uint32_t component = pending ? pending->component : m.component;
      result_.instances.push_back(Instance{start, *end, component});
      last_component = component;
    }
    shared_budget_ = iter->remaining_allowance();
    if (iter->truncated()) error(ExpandError::Kind::CutOff, last_component);
  }

  // An override no occurrence took, placed in its series' zone.
  void align(const OverrideRecord& record) {
    const auto it = series_.find(record.series);
    if (it == series_.end()) {
      result_.instances.push_back(Instance{record.start, record.end, record.component});
      return;
    }
    const Tz& zone = it->second.zone;
    std::optional<ZonedDateTime> start;
    if (record.start.tz.is_floating()) {
      start = Tz::resolve({record.start.date_time, std::nullopt}, zone);
    } else if (record.start.tz.code() == zone.code()) {
      start = record.start;
    } else if (zone.is_floating()) {
      start = ZonedDateTime{Tz::floating(), record.start.date_time, 0};
    } else if (zone.kind() != Tz::Kind::Zone ||
               (zone.index() < quillet::kZoneCount && quillet::zone_data(zone.index()) != nullptr)) {
      const auto instant = quillet::datetime_to_timestamp(record.start);
      const int32_t offset = zone.offset_at(instant);
      if (const auto civil = quillet::civil_at(instant, offset)) start = ZonedDateTime{zone, *civil, offset};
    }
    std::optional<Instance> built;
    if (start) built = expand_build_instance(record, *start, it->second.length);
    result_.instances.push_back(built ? *built : Instance{record.start, record.end, record.component});
  }

  const std::vector<ICalendarComponent>& components_;
  TzidMap tzids_;
  uint64_t limit_;
  uint64_t shared_budget_ = kSharedWorkBudget;
  Expansion result_;
  OverrideTables overrides_;
  std::vector<Master> masters_;
  std::map<SeriesKey, SeriesEntry> series_;
};

}  // namespace

ExpandError ExpandError::out_of_range(std::string_view part, int64_t value, std::string_view min,
                                      std::string_view max) {
  ExpandError e;
  e.kind = Kind::OutOfRange;
  e.part = std::string(part);
  e.value = std::to_string(value);
  e.min = std::string(min);
  e.max = std::string(max);
  return e;
}

std::string byday_text(int16_t ordinal, quillet::ICalendarWeekday weekday) {
  return std::to_string(ordinal) + std::string(generic::calendar::kWeekdayWords[static_cast<std::size_t>(weekday)]);
}

std::expected<quillet::datecalc::RecurrenceIter, ExpandError> prepare_rule(const quillet::ICalendarRecurrenceRule& rule,
                                                                           const ZonedDateTime& start,
                                                                           const Tz& start_zone, bool date_only,
                                                                           uint64_t shared_budget) {
  namespace dc = quillet::datecalc;
  using F = ICalendarFrequency;
  if (rule.rscale && *rule.rscale != quillet::CalendarScale::Gregorian) {
    ExpandError e;
    e.kind = ExpandError::Kind::UnsupportedScale;
    e.scale = rule.rscale;
    return std::unexpected(std::move(e));
  }
  auto compiled = std::make_shared<dc::RecurrenceRule>();
  compiled->freq = rule.freq;
  compiled->count = rule.count;
  compiled->wkst = rule.wkst ? expand_weekday_number(*rule.wkst) : 1;
  compiled->dtstart = start;
  compiled->dtstart_local = start.date_time;
  if (rule.until) compiled->until = expand_until(*rule.until, start_zone, date_only);

  // Normalised lists.
  std::vector<int> bymonth;
  for (const auto m : rule.bymonth) bymonth.push_back(m < 0 ? -int{m} : int{m});
  const std::vector<int8_t> byweekno = rule.freq == F::Yearly ? rule.byweekno : std::vector<int8_t>{};
  const bool no_yearday = rule.freq == F::Monthly || rule.freq == F::Weekly || rule.freq == F::Daily;
  const std::vector<int16_t> byyearday = no_yearday ? std::vector<int16_t>{} : rule.byyearday;
  const std::vector<int8_t> bymonthday = rule.freq == F::Weekly ? std::vector<int8_t>{} : rule.bymonthday;
  const bool keep_ordinals = rule.freq == F::Monthly || (rule.freq == F::Yearly && byweekno.empty());
  std::vector<quillet::ICalendarDay> byday;
  for (auto d : rule.byday) {
    if (!keep_ordinals) {
      d.ordwk.reset();
    } else if (d.ordwk && (*d.ordwk < -128 || *d.ordwk > 127)) {
      d.ordwk = 127;
    }
    byday.push_back(d);
  }
  const bool other_lists = !bymonth.empty() || !byweekno.empty() || !byyearday.empty() || !bymonthday.empty() ||
                           !byday.empty() || !rule.byhour.empty() || !rule.byminute.empty() ||
                           !rule.bysecond.empty();
  std::vector<int32_t> bysetpos = rule.bysetpos;
  if (!other_lists && !bysetpos.empty()) {
    const bool single = std::any_of(bysetpos.begin(), bysetpos.end(), [](int32_t p) { return p == 1 || p == -1; });
    if (!single) compiled->count = 0;
    bysetpos.clear();
  }

  // Range checks, list by list.
  if (const auto bad = expand_first_outside(bymonth, 1, 12, true))
    return std::unexpected(ExpandError::out_of_range("BYMONTH", *bad, "1", "12"));
  if (const auto bad = expand_first_outside(byweekno, -53, 53, false))
    return std::unexpected(ExpandError::out_of_range("BYWEEKNO", *bad, "-53", "53"));
  if (const auto bad = expand_first_outside(byyearday, -366, 366, false))
    return std::unexpected(ExpandError::out_of_range("BYYEARDAY", *bad, "-366", "366"));
  if (const auto bad = expand_first_outside(bymonthday, -31, 31, false))
    return std::unexpected(ExpandError::out_of_range("BYMONTHDAY", *bad, "-31", "31"));
  const int limit = rule.freq == F::Monthly ? 5 : (bymonth.empty() ? 53 : 5);
  for (const auto& d : byday) {
    if (!d.ordwk) continue;
    const int n = *d.ordwk;
    if (n == 0 || n < -limit || n > limit) {
      ExpandError e;
      e.kind = ExpandError::Kind::OrdinalOutOfRange;
      e.part = "BYDAY";
      e.value = byday_text(*d.ordwk, d.weekday);
      e.max = std::to_string(limit);
      e.freq = rule.freq;
      return std::unexpected(std::move(e));
    }
  }
  if (const auto bad = expand_first_outside(rule.byhour, 0, 23, true))
    return std::unexpected(ExpandError::out_of_range("BYHOUR", *bad, "0", "23"));
  if (const auto bad = expand_first_outside(rule.byminute, 0, 59, true))
    return std::unexpected(ExpandError::out_of_range("BYMINUTE", *bad, "0", "59"));
  if (const auto bad = expand_first_outside(rule.bysecond, 0, 59, true))
    return std::unexpected(ExpandError::out_of_range("BYSECOND", *bad, "0", "59"));
  if (const auto bad = expand_first_outside(bysetpos, -366, 366, false))
    return std::unexpected(ExpandError::out_of_range("BYSETPOS", *bad, "-366", "366"));

  const uint32_t interval = rule.interval.value_or(0) == 0 ? 1 : *rule.interval;
  // The span limits of the date arithmetic, in units of each frequency.
  static constexpr uint64_t kMostUnits[] = {19998, 239976, 1043497, 7304484, 175307616, UINT64_MAX, UINT64_MAX};
  const bool within = interval <= kMostUnits[static_cast<std::size_t>(rule.freq)];
  const auto step = within ? dc::frequency_span(rule.freq, interval) : std::nullopt;
  if (!step) {
    ExpandError e;
    e.kind = ExpandError::Kind::IntervalOutOfRange;
    e.freq = rule.freq;
    return std::unexpected(std::move(e));
  }
  compiled->step = *step;
  compiled->bymonth = dc::sorted_unique(std::vector<int8_t>(bymonth.begin(), bymonth.end()));
  compiled->byweekno = dc::sorted_unique(byweekno);
  compiled->byyearday = dc::sorted_unique(byyearday);
  compiled->bymonthday = dc::sorted_unique(bymonthday);
  std::vector<dc::ByDay> days;
  for (const auto& d : byday) {
    const uint8_t weekday = expand_weekday_number(d.weekday);
    days.push_back(d.ordwk ? dc::ByDay::nth(static_cast<int8_t>(*d.ordwk), weekday) : dc::ByDay::every(weekday));
  }
  compiled->byday = dc::sorted_unique(std::move(days));
  compiled->byhour = dc::sorted_unique(std::vector<int8_t>(rule.byhour.begin(), rule.byhour.end()));
  compiled->byminute = dc::sorted_unique(std::vector<int8_t>(rule.byminute.begin(), rule.byminute.end()));
  compiled->bysecond = dc::sorted_unique(std::vector<int8_t>(rule.bysecond.begin(), rule.bysecond.end()));
  compiled->bysetpos = dc::sorted_unique(std::move(bysetpos));
  return dc::RecurrenceIter(std::move(compiled), shared_budget);
}

Expansion expand(const std::vector<ICalendarComponent>& components, uint64_t instance_limit) {
  return Expander(components, instance_limit).run();
}

}  // namespace v1::groupware::calendar
