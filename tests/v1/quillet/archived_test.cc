// Archived calendars: record layouts as fixed bytes, archives read back
// equal, damaged archives refused, and archived card values read in place.
#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/calendar_samples.h"
#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

using support::hex;

ICalendar archived_sample(std::vector<ICalendarEntry> entries, ICalendarComponentType type = ICalendarComponentType::known(ICalendarComponentType::kVevent)) {
  return ICalendar{{ICalendarComponent{std::move(type), std::move(entries), {}}}};
}

TEST(V1ArchivedCalendar, FixedLayouts) {
  PartialDateTime start;
  start.year = 2024;
  start.month = 1;
  start.day = 2;
  start.hour = 3;
  start.minute = 4;
  start.second = 5;
  start.set_utc();
  ICalendarRecurrenceRule rule;
  rule.freq = ICalendarFrequency::Monthly;
  rule.count = 10;
  rule.byday = {ICalendarDay{-1, ICalendarWeekday::Friday}};

  struct Case {
    const char* what;
    ICalendar calendar;
    std::string expected;
  } cases[] = {
      {"a VEVENT: tag 2, no name, two empty lists pointing at the start; the root list points back 25 bytes",
       archived_sample({}),
       "02 0000000000000000 F7FFFFFF00000000 EFFFFFFF00000000  E7FFFFFF 01000000"},
      {"a component kept by name: tag 0 and the name padded with FF",
       archived_sample({}, ICalendarComponentType::named("X-ABC")),
       "00 582D414243FFFFFF F7FFFFFF00000000 EFFFFFFF00000000  E7FFFFFF 01000000"},
      {"a property name of ten bytes lies out of line before the entry",
       archived_sample({ICalendarEntry{ICalendarProperty::named("X-LONGNAME"), {}, {}}}),
       "582D4C4F4E474E414D45"                                   // the name, at 0
       "02 8A000000 F5FFFFFF F7FFFFFF00000000 EFFFFFFF00000000"  // entry at 10, empty lists at 10
       "02 0000000000000000 DEFFFFFF01000000 EFFFFFFF00000000"   // component at 35, no ids: at 35
       "E7FFFFFF 01000000"},
      {"a known property, a parameter without value and a UTC date-time",
       archived_sample({ICalendarEntry{
           ICalendarProperty::known(ICalendarProperty::kDtstart),
           {ICalendarParameter{ICalendarParameterName::known(ICalendarParameterName::kRsvp),
                               ICalendarParameterValue{ICalendarNull{}}}},
           {ICalendarValue{start}}}}),
       // parameter at 0: name 16 (RSVP + 1), value tag 17 and 21 zero bytes
       "10 0000000000000000 11 000000000000000000000000000000000000000000"
       // value at 31: tag 3, the date-time, 22 zero bytes
       "03 01E807 0101 0102 0103 0104 0105 0100 0100 00 00000000000000000000000000000000000000000000"
       // entry at 72: DTSTART (22), lists back to 0 and 31
       "16 0000000000000000 AFFFFFFF01000000 C6FFFFFF01000000"
       "02 0000000000000000 DEFFFFFF01000000 EFFFFFFF00000000"  // component at 97
       "E7FFFFFF 01000000"},
      {"a recurrence rule lies out of line, its BYDAY array before it",
       archived_sample({ICalendarEntry{ICalendarProperty::known(ICalendarProperty::kRrule), {},
                                       {ICalendarValue{Box<ICalendarRecurrenceRule>(rule)}}}}),
       "01 FFFF 05"  // BYDAY -1FR at 0
       // rule at 4: MONTHLY, no UNTIL, COUNT 10, no INTERVAL, BYDAY back to 0; the empty lists
       // laid before BYDAY point at 0, those laid after it at 4
       "01 00000000000000000000000000000000000000 010A000000 000000"
       "E0FFFFFF00000000 D8FFFFFF00000000 D0FFFFFF00000000 C8FFFFFF01000000"
       "C4FFFFFF00000000 BCFFFFFF00000000 B4FFFFFF00000000 ACFFFFFF00000000 A4FFFFFF00000000"
       "0000 0000 0000"
       // value at 110: tag 5, offset back to the rule, 36 zero bytes
       "05 95FFFFFF 000000000000000000000000000000000000000000000000000000000000000000000000"
       "29 0000000000000000 60FFFFFF00000000 C6FFFFFF01000000"  // entry at 151: RRULE (41), no parameters: at 0
       "02 0000000000000000 DEFFFFFF01000000 EFFFFFFF00000000"  // component at 176
       "E7FFFFFF 01000000"},
  };
  for (const auto& c : cases) {
    const auto archive = archive_icalendar(c.calendar);
    ASSERT_TRUE(archive.has_value()) << c.what;
    EXPECT_EQ(*archive, hex(c.expected)) << c.what;
    EXPECT_EQ(read_archived_icalendar(*archive), c.calendar) << c.what;
  }
}

TEST(V1ArchivedCalendar, PeriodAndParameterRecords) {
  // A period of start and end fills 36 payload bytes; the last 3 of the
  // value record stay 0.
  PartialDateTime a;
  a.year = 1;
  PartialDateTime b;
  b.second = 9;
  const ICalendar cal = archived_sample({ICalendarEntry{
      ICalendarProperty::known(ICalendarProperty::kFreebusy),
      {ICalendarParameter{ICalendarParameterName::named("X-A"), ICalendarParameterValue{ICalendarText{"v"}}}},
      {ICalendarValue{Box<ICalendarPeriod>(ICalendarPeriod{a, b})}}}});
  const auto archive = archive_icalendar(cal);
  ASSERT_TRUE(archive.has_value());
  const std::vector<uint8_t> param(archive->begin(), archive->begin() + kArchivedParameterSize);
  EXPECT_EQ(param, hex("00 582D41FFFFFFFFFF 00 76FFFFFFFFFFFFFF 000000000000000000000000 00"));
  const std::vector<uint8_t> value(archive->begin() + kArchivedParameterSize,
                                   archive->begin() + kArchivedParameterSize + kArchivedValueSize);
  EXPECT_EQ(value, hex("06 00"
                       "01 0100 0000000000000000000000000000 00"   // start: year 1
                       "0000000000000000000000 0109 00000000 00"  // end: second 9
                       "000000"));
}

// A calendar whose names held ill-formed bytes archives and reads back.
TEST(V1ArchivedCalendar, RepairedNamesReadBackEqual) {
  Parser parser("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID\xFF:1\r\nX-A;X-P\xAA=v;X-\xC3:x\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
  const Entry e = parser.entry();
  const auto* cal = std::get_if<ICalendar>(&e.value);
  ASSERT_NE(cal, nullptr);
  const auto archive = archive_icalendar(*cal);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(read_archived_icalendar(*archive), *cal);
}

TEST(V1ArchivedCalendar, SamplesReadBackEqual) {
  for (const std::string_view text : test_data::kCalendarSamples) {
    Parser parser(text);
    const Entry e = parser.entry();
    const auto* cal = std::get_if<ICalendar>(&e.value);
    ASSERT_NE(cal, nullptr) << text;
    const auto archive = archive_icalendar(*cal);
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(read_archived_icalendar(*archive), *cal) << text;
    // Laid into an image that already holds other records: offsets are
    // relative, so the same calendar reads back.
    std::vector<uint8_t> image(13, 0xAB);
    ICalendarArchiver archiver(image);
    const auto place = archiver.lay_components(cal->components);
    ASSERT_TRUE(place.has_value());
    ASSERT_TRUE(archiver.put_list(*place).has_value());
    EXPECT_EQ(image.size(), 13 + archive->size());
    EXPECT_EQ(read_archived_icalendar(image), *cal) << text;
  }
  // An empty calendar is an empty root list.
  EXPECT_EQ(archive_icalendar(ICalendar{}), hex("0000000000000000"));
  EXPECT_EQ(read_archived_icalendar(hex("0000000000000000")), ICalendar{});
}

TEST(V1ArchivedCalendar, DamagedArchivesAreRefused) {
  const auto good = archive_icalendar(archived_sample({ICalendarEntry{
      ICalendarProperty::known(ICalendarProperty::kStatus), {}, {ICalendarValue{ICalendarStatus::Final}}}}));
  ASSERT_TRUE(good.has_value());
  ASSERT_TRUE(read_archived_icalendar(*good).has_value());
  struct Case {
    const char* what;
    std::size_t at;
    uint8_t byte;
  } cases[] = {
      {"keyword past its enumeration", 1, 10},
      {"unknown value tag", 0, 20},
      {"property number past the list", 41, 79},
      {"component type past the list", 66, 16},
      {"root list pointing past the end", good->size() - 8, 0x10},
  };
  for (const auto& c : cases) {
    auto damaged = *good;
    damaged[c.at] = c.byte;
    EXPECT_FALSE(read_archived_icalendar(damaged).has_value()) << c.what;
  }
  EXPECT_FALSE(read_archived_icalendar(std::vector<uint8_t>(good->begin() + 1, good->end())).has_value());
  EXPECT_FALSE(read_archived_icalendar(hex("00000000")).has_value());
}

TEST(V1ArchivedCalendar, CardValueText) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::size_t position;
    std::optional<std::string_view> expected;
  } cases[] = {
      {hex("00 616263FFFFFFFFFF"), 0, "abc"},
      {hex("00 FFFFFFFFFFFFFFFF"), 0, ""},
      {support::concat(hex("6C6F6E6765722074657874"), hex("00 8B000000 F4FFFFFF")), 11, "longer text"},
      {hex("06 02 0000000000000000"), 0, "O"},
      {hex("07 05 0000000000000000"), 0, "NEUTER"},
      {hex("08 02 0000000000000000"), 0, "ORG"},
      {hex("08 06 0000000000000000"), 0, std::nullopt},
      // Component: a list of two texts, the first of them given.
      {hex("6669727374FFFFFF 7365636F6E64FFFF 09 EFFFFFFF 02000000"), 16, "first"},
      {hex("09 0000000000000000"), 0, std::nullopt},
      {hex("01 0500000000000000"), 0, std::nullopt},
      {hex("00 6162"), 0, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ArchivedVCardValue(cases[i].bytes, cases[i].position).as_text(), cases[i].expected) << i;
  }
}

}  // namespace
}  // namespace v1::quillet
