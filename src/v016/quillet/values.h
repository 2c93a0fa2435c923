// Value types the vCard and the iCalendar side share, and the readers of
// booleans, calendar scales, transfer encodings and "data:" URIs. The
// partial date-time and duration types and their readers are shared with
// the version 1 library (generic/calendar).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "generic/calendar/byte_cursor.h"
#include "generic/calendar/duration.h"
#include "generic/calendar/names.h"
#include "generic/calendar/partial_date_time.h"

namespace v016::quillet {

using generic::calendar::ByteCursor;
using generic::calendar::ICalendarDuration;
using generic::calendar::parse_boolean;
using generic::calendar::PartialDateTime;

// Stored as one byte: the variant number.
enum class CalendarScale : uint8_t { Gregorian = 0, Chinese = 1, IslamicCivil = 2, Hebrew = 3, Ethiopic = 4 };
inline constexpr std::string_view kCalendarScaleWords[] = {"GREGORIAN", "CHINESE", "ISLAMIC-CIVIL", "HEBREW",
                                                           "ETHIOPIC"};
std::optional<CalendarScale> parse_calendar_scale(std::string_view text);
inline std::string_view as_str(CalendarScale s) { return kCalendarScaleWords[static_cast<uint8_t>(s)]; }

// The transfer encoding an ENCODING parameter names.
enum class Encoding : uint8_t { QuotedPrintable = 0, Base64 = 1 };
// "Q", "quoted-printable" / "B", "BASE64", ASCII case ignored.
std::optional<Encoding> parse_encoding(std::string_view text);

// Raw content with its media type: a "data:" URI's result and a vCard
// value holding bytes.
struct Data {
  std::optional<std::string> content_type;
  std::string data;
  friend bool operator==(const Data&, const Data&) = default;
};

// "data:[type][;param...][;base64],data"; none for anything else, for empty
// data and when the data does not decode.
std::optional<Data> parse_data_uri(std::string_view text);

// Decoders of transfer encodings and character sets; none when the input
// does not decode (or the character set is not known).
std::optional<std::string> decode_base64(std::string_view text);
std::optional<std::string> decode_quoted_printable(std::string_view text);
std::optional<std::string> decode_charset(std::string_view label, std::string_view bytes);

}  // namespace v016::quillet
