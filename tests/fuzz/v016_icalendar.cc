// The iCalendar reader of the version 0.16 calendar library: the input is the
// text after a "BEGIN:VCALENDAR" line, read as one calendar, then every
// further object of the text. Each calendar read is written back as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "v016/quillet/entry.h"
#include "v016/quillet/parser.h"

namespace {

// Whether the text holds more; writes each calendar back as text.
bool write_fuzzed_calendar(const v016::quillet::Entry& entry) {
  if (std::holds_alternative<v016::quillet::Eof>(entry.value)) return false;
  if (const auto* calendar = std::get_if<v016::quillet::ICalendar>(&entry.value)) (void)calendar->to_string();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  v016::quillet::Parser parser(text);
  if (!write_fuzzed_calendar(v016::quillet::parse_icalendar(parser, v016::quillet::ICalendarComponentType::VCalendar)))
    return 0;
  // Every call takes at least one byte or ends the text.
  for (std::size_t i = 0; i <= size && write_fuzzed_calendar(parser.entry()); ++i) {
  }
  return 0;
}
