// The archived calendar and contact objects of the version 0.16 library
// (v016/quillet), written into a payload being built. Every enumeration is
// stored as its variant index or code; the writer copies and checks nothing.
//
//   Component (28/4)  := type:u8 0 (0 other: name string 4)
//                        entries:list<Entry> 12   children:list<u32> 20
//   Entry (28/4)      := property:u8 0 (2 other: name string 4)
//                        params:list<Parameter 48/8> 12   values:list<Value 56/8> 20
//   Parameter (48/8)  := name:u8 0 (0 other: name string 4)   kind:u8 16
//                        code:u8 17 | string 20 | u64 24 | Uri 20 | Duration 20
//   Value (56/8)      := kind:u8 0   code/bool:u8 1 | byte list 4 | Uri 4 |
//                        relptr 4 -> DateTime | Duration 4 | relptr 4 -> Rule |
//                        Period 4 | f64 8 | i64 8 | string 4
//   Uri               := tag:u8 0: 1 location string 4 | 0 media type
//                        option<string> 4 (8), bytes:list<u8> 16
//   Period            := tag:u8 0 (0 start and end, 1 start and duration)
//                        DateTime 2, then DateTime 22 | Duration 24
//   DateTime (20/2)   := year present 0, year:u16 2, then (present, value)
//                        pairs at 4 .. 16 (month day hour minute second tz
//                        hours tz minutes), tz negative 18
//   Duration (24/4)   := negative 0, weeks days hours minutes seconds:u32 4..20
//   Rule (116/4)      := freq 0   until:option<DateTime> 2 (4)
//                        count:option<u32> 24 (28)   interval:option<u16> 32 (34)
//                        by lists 36..100 (Weekday 6/2 := ordinal option 0
//                        (i16 2), weekday 4)   wkst 108   rscale 110   skip 112
//   vCard Entry (40/4) := group:option<string> 0 (4)   property:u8 12 (0 other:
//                        name string 16)   params:list<32/8> 24   values:list<24/8> 32
//   vCard Parameter (32/8) := name:u8 0 (0 other: string 4)   kind:u8 16
//                        code:u8 17 | string 20 | u32 20 | i64 24 |
//                        list<JsComp 12/4> 20 (tag 0: u32 4, u32 8 | 1: string 4)
//   vCard Value (24/8) := kind:u8 0   code:u8 1 | string 4 | i64/f64 8 |
//                        DateTime 2 | media option<string> 4 (8), bytes 16 |
//                        list<string> 4
//   DeadProperty (24/4) := tag:u8 0 (0 start: name string 4, attributes
//                        option<string> 12 (16) | 1 end | 2 text: string 4)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "v016/quillet/icalendar.h"
#include "v016/quillet/vcard.h"
#include "v016/store/archive_writer.h"

namespace v016::store {

// One item of a WebDAV resource's dead properties.
struct DeadProperty {
  enum class Kind : uint8_t { Start = 0, End = 1, Text = 2 };
  Kind kind = Kind::End;
  std::string text;                       // Start: element name; Text: the text
  std::optional<std::string> attributes;  // Start only
};

// Each writes the list's out-of-line data and item array and returns the
// list for the field that points to it.
ListRef write_icalendar_components(ArchiveWriter& w, const std::vector<v016::quillet::ICalendarComponent>& list);
ListRef write_icalendar_entries(ArchiveWriter& w, const std::vector<v016::quillet::ICalendarEntry>& list);
ListRef write_vcard_entries(ArchiveWriter& w, const std::vector<v016::quillet::VCardEntry>& list);
ListRef write_dead_properties(ArchiveWriter& w, const std::vector<DeadProperty>& list);

// Fixed records written in place.
void put_duration(ArchiveWriter& w, std::size_t at, const v016::quillet::ICalendarDuration& d);
void put_date_time(ArchiveWriter& w, std::size_t at, const v016::quillet::PartialDateTime& t);

}  // namespace v016::store
