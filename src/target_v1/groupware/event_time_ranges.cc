#include "target_v1/groupware/event_time_ranges.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "v1/groupware/calendar_expand.h"
#include "v1/quillet/datetime.h"
#include "v1/quillet/property_ids.h"

namespace target_v1::groupware {
namespace {

namespace q = v1::quillet;
namespace pid = v1::quillet::property_id;
using v1::store::Bytes;

constexpr int64_t kLocalMin = -377705023201;
constexpr int64_t kLocalMax = 253402207200;
constexpr uint16_t kFloatingCode = 0x8000;

int64_t bounded_local_seconds(const q::CivilDateTime& civil) {
  const int64_t s = civil.local_seconds();
  return s < kLocalMin || s > kLocalMax ? 0 : s;
}

uint16_t range_zone_code(const q::Tz& tz) { return static_cast<uint16_t>(tz.code()); }

// Bit 0/1 of the flags: the bound's civil time, resolved again with the
// offset its zone has at that time, is earlier than the expanded instant.
bool shifted_bound(const q::ZonedDateTime& bound) {
  if (bound.tz.kind() == q::Tz::Kind::Floating) return false;
  if (bound.tz.kind() == q::Tz::Kind::Zone && bound.tz.name().empty()) return false;
  const int64_t local = bound.date_time.local_seconds();
  const int32_t offset = bound.tz.offset_at(q::Instant{local, 0});
  return local - offset < q::datetime_to_timestamp(bound).seconds;
}

// A present property of the component: a date-time value (or a duration for
// DURATION) in its first value.
bool has_time_property(const q::ICalendarComponent& component, uint8_t id) {
  for (const auto& entry : component.entries) {
    if (entry.name.id != id || entry.values.empty()) continue;
    const auto& value = entry.values.front().value;
    if (id == pid::kDuration) return std::holds_alternative<q::ICalendarDuration>(value);
    if (const auto* t = std::get_if<q::PartialDateTime>(&value)) {
      return q::to_date_time(*t).has_value();
    }
  }
  return false;
}

bool has_property(const q::ICalendarComponent& component, uint8_t id) {
  return std::any_of(component.entries.begin(), component.entries.end(),
                     [id](const auto& e) { return e.name.id == id; });
}

std::optional<std::string_view> uid_text(const q::ICalendarComponent& component) {
  for (const auto& entry : component.entries) {
    if (entry.name.id != pid::kUid || entry.values.empty()) continue;
    if (const auto* t = std::get_if<q::ICalendarText>(&entry.values.front().value)) return std::string_view(t->text);
  }
  return std::nullopt;
}

uint8_t own_todo_code(const q::ICalendarComponent& c, bool override_start) {
  static const uint8_t completed = *q::ICalendarPropertyNames::find("COMPLETED");
  static const uint8_t created = *q::ICalendarPropertyNames::find("CREATED");
  const bool start = has_time_property(c, pid::kDtstart) || (override_start && has_time_property(c, pid::kRecurrenceId));
  const bool duration = has_time_property(c, pid::kDuration);
  const bool due = has_time_property(c, pid::kDue);
  if (start) return duration ? 1 : (due ? 2 : 3);
  if (due) return 4;
  const bool done = has_time_property(c, completed);
  const bool made = has_time_property(c, created);
  if (done) return made ? 5 : 6;
  return made ? 7 : 0;
}

}  // namespace

uint8_t todo_time_code(const std::vector<q::ICalendarComponent>& components, std::size_t index) {
  const q::ICalendarComponent& c = components[index];
  if (c.component_type.id != q::ICalendarComponentType::kVtodo) return 0;
  const bool is_override = has_property(c, pid::kRecurrenceId);
  if (is_override && !has_property(c, pid::kDtstart) && !has_property(c, pid::kDtend) &&
      !has_property(c, pid::kDuration) && !has_property(c, pid::kDue)) {
    const auto uid = uid_text(c);
    for (std::size_t i = 0; i < components.size(); ++i) {
      const auto& m = components[i];
      if (i == index || m.component_type.id != c.component_type.id || has_property(m, pid::kRecurrenceId)) continue;
      if (!uid || uid_text(m) != uid) continue;
      if (!has_property(m, pid::kExdate) && !has_property(m, pid::kRdate) && !has_property(m, pid::kRrule)) continue;
      return own_todo_code(m, true);
    }
    return 3;
  }
  return own_todo_code(c, is_override);
}

Bytes bitpack_encode(std::span<const uint32_t> sorted) {
  Bytes out;
  platform::codec::put_leb128(out, sorted.size());
  std::size_t at = 0;
  uint32_t previous = 0xFFFFFFFF;
  while (sorted.size() - at >= 32) {
    const std::size_t left = sorted.size() - at;
    const std::size_t block = left >= 256 ? 256 : (left >= 128 ? 128 : 32);
    const std::size_t lanes = block / 32;
    std::array<uint32_t, 256> deltas{};
    uint32_t any = 0;
    for (std::size_t i = 0; i < block; ++i) {
      deltas[i] = sorted[at + i] - previous - 1;
      previous = sorted[at + i];
      any |= deltas[i];
    }
    const uint8_t width = any == 0 ? 0 : static_cast<uint8_t>(32 - std::countl_zero(any));
    out.push_back(width);
    // Lane l holds deltas l, l + L, l + 2L, ... (32 of them) as a stream of
    // `width` words; the lanes' words are interleaved.
    std::vector<uint32_t> words(static_cast<std::size_t>(width) * lanes, 0);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      for (std::size_t k = 0; k < 32; ++k) {
        const uint64_t value = deltas[lane + k * lanes];
        const std::size_t bit = k * width;
        for (std::size_t b = 0; b < width; ++b) {
          if (((value >> b) & 1) == 0) continue;
          const std::size_t word = (bit + b) / 32;
          words[word * lanes + lane] |= uint32_t{1} << ((bit + b) % 32);
        }
      }
    }
    for (uint32_t w : words) platform::codec::put_fixed_le(out, w);
    at += block;
  }
  for (; at < sorted.size(); ++at) platform::codec::put_leb128(out, sorted[at]);
  return out;
}

EventTimes expand_time_ranges(const std::vector<q::ICalendarComponent>& components, uint64_t instance_limit) {
  EventTimes out;
  const auto expansion = v1::groupware::calendar::expand(components, instance_limit);
  int64_t earliest = std::numeric_limits<int64_t>::max();
  int64_t latest = std::numeric_limits<int64_t>::min();
  int64_t base = std::numeric_limits<int64_t>::max();

  struct ComponentFacts {
    std::vector<v1::groupware::calendar::AlarmTrigger> alarms;
    uint8_t todo = 0;
  };
  std::map<uint32_t, ComponentFacts> facts;  // ordered: a fixed alarm order
  using GroupKey = std::tuple<uint16_t, uint16_t, uint16_t, int32_t, uint8_t>;
  std::map<GroupKey, std::size_t> group_of;
  std::vector<std::pair<GroupKey, std::vector<int64_t>>> groups;

  for (const auto& instance : expansion.instances) {
    if (instance.component >= 65536) continue;
    const uint16_t start_zone = range_zone_code(instance.start.tz);
    const uint16_t end_zone = range_zone_code(instance.end.tz);
    const int64_t start_utc = q::datetime_to_timestamp(instance.start).seconds;
    const int64_t end_utc = q::datetime_to_timestamp(instance.end).seconds;
    const int64_t start_local = bounded_local_seconds(instance.start.date_time);
    const int64_t end_local = bounded_local_seconds(instance.end.date_time);

    auto [it, fresh] = facts.try_emplace(instance.component);
    if (fresh && instance.component < components.size()) {
      const auto& component = components[instance.component];
      for (uint32_t child : component.component_ids) {
        if (child >= 65536 || child >= components.size()) continue;
        if (components[child].component_type.id != q::ICalendarComponentType::kValarm) continue;
        if (auto alarm = v1::groupware::calendar::AlarmTrigger::parse(
                components[child].entries, static_cast<uint16_t>(child), static_cast<uint16_t>(instance.component))) {
          it->second.alarms.push_back(*alarm);
        }
      }
      it->second.todo = todo_time_code(components, instance.component);
    }

    earliest = std::min({earliest, start_utc, end_utc});
    latest = std::max({latest, start_utc, end_utc});
    base = std::min({base, start_local, end_local, std::min(start_utc, end_utc)});

    uint8_t todo = it->second.todo;
    if (todo == 3 && start_utc != end_utc) todo = 1;
    const uint8_t flags = static_cast<uint8_t>((shifted_bound(instance.start) ? 0x1 : 0) |
                                               (shifted_bound(instance.end) ? 0x2 : 0) | (todo << 2));
    const int64_t duration64 = end_local - start_local;
    const auto duration = static_cast<int32_t>(std::clamp<int64_t>(duration64, std::numeric_limits<int32_t>::min(),
                                                                   std::numeric_limits<int32_t>::max()));
    const GroupKey key{start_zone, end_zone, static_cast<uint16_t>(instance.component), duration, flags};
    auto [g, added] = group_of.try_emplace(key, groups.size());
    if (added) groups.emplace_back(key, std::vector<int64_t>{});
    groups[g->second].second.push_back(start_local);
  }

  if (latest >= earliest) {
    const uint64_t spread = static_cast<uint64_t>(latest) - static_cast<uint64_t>(earliest);
    out.span = static_cast<uint32_t>(std::min<uint64_t>(spread, 0xFFFFFFFF));
    out.first_offset = earliest < base ? 0
                                       : static_cast<uint32_t>(std::min<uint64_t>(
                                             static_cast<uint64_t>(earliest) - static_cast<uint64_t>(base), 0xFFFFFFFF));
    out.base = base;
  }

  for (auto& [key, starts] : groups) {
    std::sort(starts.begin(), starts.end());
    std::vector<uint32_t> offsets;
    for (int64_t s : starts) {
      if (s < out.base || static_cast<uint64_t>(s - out.base) > 0xFFFFFFFF) break;
      offsets.push_back(static_cast<uint32_t>(s - out.base));
    }
    if (offsets.empty()) continue;
    EventTimeRange range;
    std::tie(range.start_zone, range.end_zone, range.component, range.duration, range.flags) = key;
    if (offsets.size() == 1) {
      platform::codec::put_leb128(range.instances, offsets.front());
    } else {
      range.instances = bitpack_encode(offsets);
    }
    out.ranges.push_back(std::move(range));
  }
  for (auto& [component, f] : facts) {
    out.alarms.insert(out.alarms.end(), f.alarms.begin(), f.alarms.end());
  }
  return out;
}

}  // namespace target_v1::groupware
