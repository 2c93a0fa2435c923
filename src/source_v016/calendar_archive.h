// Checkers and decoders of the archived parts the groupware records share:
// calendar component lists (components, property entries, parameters,
// values, recurrence rules) and dead-property tag lists.
//
//   ComponentList 8      list<Component 28/4> 0
//   Component 28/4       type u8 0 (0..15; 0: name text 4); list<Entry> 12;
//                        list<u32> 20 (child indexes)
//   Entry 28/4           property u8 0 (0..78; 2: name text 4);
//                        list<Parameter 48/8> 12; list<Value 56/8> 20
//   Parameter 48/8       name u8 0 (0..36; 0: name text 4); kind u8 16 (0..17);
//                        enumerated u8 17 (kinds 2, 4..14, 16); text, Uri or
//                        Duration 20 (kinds 0, 3, 15); u64 24 (kind 1)
//   Value 56/8           kind u8 0 (0..19): 0 byte list 4; 1, 14 u8 1 (<= 1);
//                        2 Uri 4; 3 relptr 4 -> DateTime; 4 Duration 4;
//                        5 relptr 4 -> Rule; 6 Period 4; 7, 8 64-bit 8;
//                        9 text 4; 10..19 u8 1 (below the enumeration's size)
//   Uri                  kind u8 0: 1 location text 4 | 0 optional 4: text 8,
//                        byte list 16
//   DateTime 20/2        (present u8, value) pairs: year 0/u16 2, month 4/5,
//                        day 6/7, hour 8/9, minute 10/11, second 12/13,
//                        tz hour 14/15, tz minute 16/17; negative 18
//   Duration 24/4        negative u8 0; weeks 4, days 8, hours 12, minutes 16,
//                        seconds 20 (u32)
//   Period               kind u8 0: 0 DateTime 2, DateTime 22 | 1 DateTime 2,
//                        Duration 24
//   Rule 116/4           freq u8 0 (0..6); optional 2: DateTime 4; optional 24:
//                        u32 28; optional 32: u16 34; list<u8> 36, 44, 52;
//                        list<Day 6/2> 60 (optional 0: i16 2; weekday u8 4);
//                        list<i8> 68; list<i16> 76; list<i8> 84; list<i8> 92;
//                        list<i32> 100; optional 108: u8 109 (0..6);
//                        optional 110: u8 111 (0..4); optional 112: u8 113 (0..2)
//   DeadPropertyList 8   list<Tag 24/4> 0
//   Tag 24/4             kind u8 0: 0 start (name text 4; optional 12: text 16),
//                        1 end, 2 text (text 4)
//
// Every nested region lies before the record that refers to it and
// siblings follow field order (the window rule of ArchiveValidator).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "generic/store/archive_validator.h"
#include "model/dead_property_event.h"
#include "v016/quillet/icalendar.h"
#include "v016/store/bytes.h"

namespace source_v016 {

using generic::store::ArchiveValidator;

// One WebDAV dead-property tag: the model's event, which the target reads.
using DeadPropertyTag = model::DeadPropertyEvent;

// Checks of the list field at `pos` (and everything it reaches).
void check_icalendar_components(ArchiveValidator& v, std::size_t pos);
void check_icalendar_entries(ArchiveValidator& v, std::size_t pos);
void check_dead_property_tags(ArchiveValidator& v, std::size_t pos);

// Decoders of a checked (or trusted) list field at `pos`; none when a part
// lies outside the payload (only a damaged trusted value can do that).
std::optional<std::vector<v016::quillet::ICalendarComponent>> decode_icalendar_components(
    v016::store::ByteView payload, std::size_t pos);
std::optional<std::vector<v016::quillet::ICalendarEntry>> decode_icalendar_entries(v016::store::ByteView payload,
                                                                                   std::size_t pos);
std::optional<v016::quillet::Uri> decode_uri(v016::store::ByteView payload, std::size_t pos);
std::optional<std::vector<DeadPropertyTag>> decode_dead_property_tags(v016::store::ByteView payload,
                                                                      std::size_t pos);
// Shrinks every text of a decoded list to its exact length, in place.
void compact_dead_property_tags(std::vector<DeadPropertyTag>& tags);

// Decoders of the fixed records above (at `pos`, inside the payload).
std::optional<v016::quillet::PartialDateTime> decode_date_time(v016::store::ByteView payload, std::size_t pos);
std::optional<v016::quillet::ICalendarDuration> decode_duration(v016::store::ByteView payload, std::size_t pos);

}  // namespace source_v016
