// The alarms of a calendar object as the event writer derives them: the
// trigger of one alarm component (offset from the start or end, a fixed
// instant or a floating local time) with its email marker, an iterator over
// every alarm of an object with the ids of the alarms it snoozes, and the
// entries of the default alerts a calendar supplies.
//
// Malformed alarms are not errors: they give no trigger and are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/quillet/icalendar.h"

namespace v1::groupware::calendar {

struct AlarmTrigger {
  enum Kind : int32_t { kFromStart = 0, kFromEnd = 1, kInstant = 2, kFloating = 3 };
  int32_t kind = kFromStart;
  // Kinds 0 and 1: weeks * 7 + days, and hours * 3600 + minutes * 60 +
  // seconds, each at most 2147483647 in magnitude, both negative for a
  // negative offset.
  int32_t days = 0;
  // Kinds 2 and 3: the low half of the time value (`seconds`, `high`
  // together a signed 64-bit Unix timestamp or wall seconds).
  int32_t seconds = 0;
  uint32_t high = 0;
  uint16_t component_index = 0;
  uint16_t parent_index = 0;
  uint16_t email = 0;
  friend bool operator==(const AlarmTrigger&, const AlarmTrigger&) = default;

  // The time value of kinds 2 and 3.
  int64_t time_value() const { return static_cast<int64_t>((uint64_t{high} << 32) | static_cast<uint32_t>(seconds)); }

  // The trigger of one alarm's entries (TRIGGER, ACTION, DESCRIPTION,
  // SUMMARY); none without a usable TRIGGER value, or when a TRIGGER entry
  // has no value at all.
  static std::optional<AlarmTrigger> parse(const std::vector<quillet::ICalendarEntry>& entries,
                                           uint16_t component_index, uint16_t parent_index);
};

// The JSIDs of the alarms one alarm snoozes: for each RELATED-TO with
// RELTYPE=SNOOZE, the JSID text of every VALARM whose first UID is the
// related UID, in component order.
class SnoozedAlarmIds {
 public:
  SnoozedAlarmIds(const std::vector<quillet::ICalendarEntry>& entries,
                  const std::vector<quillet::ICalendarComponent>& components)
      : entries_(entries), components_(components) {}
  std::optional<std::string> next();

 private:
  const std::vector<quillet::ICalendarEntry>& entries_;
  const std::vector<quillet::ICalendarComponent>& components_;
  std::size_t entry_ = 0;
  std::size_t component_ = 0;
  std::optional<std::string_view> related_;
};

struct AlarmInfo {
  std::vector<std::string> snoozed;
  int32_t kind = 0;
  int32_t days = 0;
  int32_t seconds = 0;
  uint32_t high = 0;
  uint16_t component_index = 0;
  bool email = false;
  friend bool operator==(const AlarmInfo&, const AlarmInfo&) = default;
};

// Every component (whatever its type) with a trigger, in list order; the
// component index counts every component.
class AlarmIter {
 public:
  AlarmIter(const std::vector<quillet::ICalendarComponent>& components, std::size_t first = 0)
      : components_(components), position_(first) {}
  std::optional<AlarmInfo> next();

 private:
  const std::vector<quillet::ICalendarComponent>& components_;
  std::size_t position_;
};

// One alarm of an event as the event writer keeps it.
struct AlarmEntry {
  enum Source : uint16_t { kComponent = 1, kDefaultAlert = 2 };
  uint64_t resolved = 0;
  int64_t offset = 0;
  uint32_t extra_present = 0;
  uint32_t extra = 0;
  int32_t kind = 0;
  int32_t days = 0;
  int32_t seconds = 0;
  uint32_t high = 0;
  uint64_t other = 0;
  uint16_t source = 0;
  uint16_t id = 0;
  uint8_t email = 0;
  uint8_t done = 0;
  friend bool operator==(const AlarmEntry&, const AlarmEntry&) = default;
};

// A calendar's default alert: an offset and flags (bit 1 email, bit 2
// relative to the end).
struct DefaultAlert {
  static constexpr uint32_t kEmail = 1u << 1;
  static constexpr uint32_t kFromEnd = 1u << 2;
  quillet::ICalendarDuration offset;
  uint32_t flags = 0;
};

// Appends one entry per alert, in order, with ids `first_id`, `first_id` + 1,
// ... (16-bit).
void push_default_alarms(std::vector<AlarmEntry>& entries, const std::vector<DefaultAlert>& alerts,
                         uint16_t first_id);

}  // namespace v1::groupware::calendar
