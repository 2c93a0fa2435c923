// Calendars in the store's zero-copy archives: the byte layout the version 1
// server reads in place, and a reader of it.
//
// Little-endian, unaligned, no padding; every byte not named is 0.
//   list      := rel:i32 (from this field to the first element) count:u32;
//                an empty list points where its array would have started
//   text      := the archived string of v1/types/archived_string.h (8 bytes)
//   opt<T>    := present:u8 T            (T zero when absent)
//   name      := tag:u8 text             (text only for a name kept as written)
//   union     := tag:u8 payload, padded to the largest member
//
//   calendar      := list<component>                           (the root, last)
//   component (25):= type:name(0 other, n known n-1) entries:list<entry> ids:list<u32>
//   entry     (25):= property:name(member number; 2 other) params:list<parameter> values:list<value>
//   parameter (31):= name:name(0 other, n known n-1) value:param_value
//   param_value (22) := tag:u8 (member of ICalendarParameterValue)
//        0 text | 1 u64 | 2 u8 | 3 uri | 4..14 keyword:u8 | 15 duration | 16 link:u8 | 17 nothing
//   value     (41):= tag:u8 (member of ICalendarValue)
//        0 list<u8> | 1 u8 | 2 uri | 3 date_time | 4 duration | 5 rel:i32 to a rule
//        | 6 period (sub-tag 0: date_time date_time, 1: date_time duration) | 7 f64
//        | 8 i64 | 9 text | 10..19 keyword:u8
//   uri           := sub-tag:u8 (0 data, 1 location text) payload
//   data      (17):= content_type:opt<text> bytes:list<u8>
//   date_time (18):= year:opt<u16> (month day hour minute second tz_hour tz_minute):opt<u8> tz_minus:u8
//   duration  (21):= negative:u8 weeks:u32 days:u32 hours:u32 minutes:u32 seconds:u32
//   rule     (106):= freq:u8 until:opt<date_time> count:opt<u32> interval:opt<u16>
//                    bysecond byminute byhour:list<u8> byday:list<day> bymonthday:list<i8>
//                    byyearday:list<i16> byweekno bymonth:list<i8> bysetpos:list<i32>
//                    (wkst rscale skip):opt<u8>
//   day        (4):= ordwk:opt<i16> weekday:u8
// Out-of-line data comes before the record that points at it; a list's
// elements' own out-of-line data come before the element array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "v1/quillet/icalendar.h"

namespace v1::quillet {

inline constexpr std::size_t kArchivedComponentSize = 25;
inline constexpr std::size_t kArchivedEntrySize = 25;
inline constexpr std::size_t kArchivedParameterSize = 31;
inline constexpr std::size_t kArchivedParameterValueSize = 22;
inline constexpr std::size_t kArchivedValueSize = 41;
inline constexpr std::size_t kArchivedRuleSize = 106;
inline constexpr std::size_t kArchivedDataSize = 17;
inline constexpr std::size_t kArchivedDateTimeSize = 18;
inline constexpr std::size_t kArchivedDurationSize = 21;
inline constexpr std::size_t kArchivedDaySize = 4;

// Where an archived list's elements were laid down.
struct ArchivedListPlace {
  std::size_t position = 0;
  std::size_t count = 0;
};

// Lays calendar records into an archive image another writer owns (the
// image only grows; positions are offsets into it). Fails with the
// archive's message when an offset or a text length does not fit.
class ICalendarArchiver {
 public:
  explicit ICalendarArchiver(std::vector<uint8_t>& image) : image_(image) {}

  // The out-of-line data of every component, then the component array.
  std::expected<ArchivedListPlace, std::string> lay_components(const std::vector<ICalendarComponent>& components);
  // Appends the 8-byte list field pointing at `place`.
  std::expected<void, std::string> put_list(ArchivedListPlace place);

 private:
  std::vector<uint8_t>& image_;
};

// A whole archive of one calendar: its out-of-line data, then the root.
std::expected<std::vector<uint8_t>, std::string> archive_icalendar(const ICalendar& calendar);

// Reads an archive whose root (the component list) is its last 8 bytes;
// none when a record, text or list lies outside it or a tag is unknown.
std::optional<ICalendar> read_archived_icalendar(std::span<const uint8_t> archive);

// An archived card value, read in place.
//   card value := tag:u8 (0 text, 6 sex, 7 gram gender, 8 kind, 9 component;
//                 the other kinds' payloads are the card writer's) payload
//     text: text at 1; sex, gram gender, kind: keyword:u8 at 1;
//     component: list<text> at 1
class ArchivedVCardValue {
 public:
  ArchivedVCardValue(std::span<const uint8_t> archive, std::size_t position) : archive_(archive), position_(position) {}
  // The text form `VCardValue::as_text` gives, as a view of the archive or
  // a static keyword; none for other kinds, an empty component or bytes
  // outside the archive.
  std::optional<std::string_view> as_text() const;

 private:
  std::span<const uint8_t> archive_;
  std::size_t position_;
};

}  // namespace v1::quillet
