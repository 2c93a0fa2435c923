// Fuzz target: the iCalendar reader of the version 1 calendar library and
// what the migration does with a calendar it read: every object of the
// text is read; a calendar is written as text, archived (the archive must
// read back as the same calendar) and its recurrences expanded with the
// instance limit of the event copy.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <variant>

#include "v1/groupware/calendar_expand.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/parser.h"

namespace {

constexpr uint64_t kFuzzInstanceLimit = 3000;
// A text holds at most this many objects worth looking at.
constexpr int kMaxCalendarEntries = 16;

void use_calendar(const v1::quillet::ICalendar& calendar) {
  (void)calendar.to_text();
  (void)calendar.text_size();
  auto archived = v1::quillet::archive_icalendar(calendar);
  if (archived) {
    auto back = v1::quillet::read_archived_icalendar(std::span<const uint8_t>(*archived));
    if (!back || !(*back == calendar)) {
      std::fprintf(stderr, "an archived calendar does not read back as the same calendar\n");
      std::abort();
    }
  }
  (void)v1::groupware::calendar::expand(calendar.components, kFuzzInstanceLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  v1::quillet::Parser parser(text);
  for (int i = 0; i < kMaxCalendarEntries; ++i) {
    const v1::quillet::Entry entry = parser.entry();
    if (std::holds_alternative<v1::quillet::Eof>(entry.value)) break;
    if (const auto* calendar = std::get_if<v1::quillet::ICalendar>(&entry.value)) use_calendar(*calendar);
  }
  return 0;
}
