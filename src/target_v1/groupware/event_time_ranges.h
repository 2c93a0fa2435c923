// The time data a calendar event keeps beside its text: its instances
// (recurrence expansion, at most the stage's instance limit) grouped into
// time ranges, the evaluated alarms of the components that have instances,
// and the base time, first-start offset and span.
//
//   zone code   := 0x8000 floating | 0x8000 | (offset minutes + 1440) fixed
//                  | table index of a named zone
//   time range  := component:u16 start_zone:u16 end_zone:u16 duration:i32
//                  flags:u8 (bit 0 start shift, bit 1 end shift, bits 2-4 the
//                  to-do time code) instances:bytes
//   instances   := leb128(offset) for one start | bitpack(offsets) for more
//                  (offsets from the base, ascending; those beyond 32 bits
//                  left out)
//   bitpack     := count:leb128 (width:u8 packed-block)* leb128(value)*
//                  blocks of 256, 128 or 32 deltas (value - previous - 1)
//                  in 8, 4 or 1 interleaved lanes of 32-bit words, while 32
//                  or more values remain; the rest plain
// Local seconds read a civil time as if it were UTC (0 outside
// -377705023201 .. 253402207200).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "v1/groupware/calendar_alarms.h"
#include "v1/quillet/icalendar.h"
#include "v1/store/bytes.h"

namespace target_v1::groupware {

struct EventTimeRange {
  uint16_t component = 0;
  uint16_t start_zone = 0;
  uint16_t end_zone = 0;
  int32_t duration = 0;
  uint8_t flags = 0;
  v1::store::Bytes instances;
  friend bool operator==(const EventTimeRange&, const EventTimeRange&) = default;
};

struct EventTimes {
  std::vector<EventTimeRange> ranges;  // in first-seen order
  std::vector<v1::groupware::calendar::AlarmTrigger> alarms;
  int64_t base = 0;
  uint32_t first_offset = 0;
  uint32_t span = 0;
};

EventTimes expand_time_ranges(const std::vector<v1::quillet::ICalendarComponent>& components,
                              uint64_t instance_limit);

// The bitpack encoding of an ascending list.
v1::store::Bytes bitpack_encode(std::span<const uint32_t> sorted);

// The to-do time code of component `index` (0 for any other kind).
uint8_t todo_time_code(const std::vector<v1::quillet::ICalendarComponent>& components, std::size_t index);

}  // namespace target_v1::groupware
