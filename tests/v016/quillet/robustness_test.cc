// Arbitrary texts: the readers never fail or read out of range, every call
// of Parser::entry consumes input until Eof, and what the writers write
// from any parsed object stays within the line limit.
#include <gtest/gtest.h>

#include <random>

#include "v016/quillet/entry.h"
#include "v016/quillet/writer.h"

namespace v016::quillet {
namespace {

std::string random_text(std::mt19937& rng) {
  static constexpr std::string_view kPieces[] = {
      "BEGIN:", "END:", "VCALENDAR", "VEVENT", "VCARD", "VERSION:3.0", "\r\n", "\n", " ", "\t", ":", ";", ",",
      "=", ".", "\"", "\\", "\\n", "=\r\n", "RRULE:", "FREQ=DAILY", "BYDAY=", "1MO", "DTSTART", ";VALUE=DATE",
      "20240101", "T120000Z", "ENCODING=QUOTED-PRINTABLE", "ENCODING=b", "=E9", "aGVsbG8=", "JSCOMPS=", "s,",
      "N", "BDAY", "--0415", "PHOTO", "TYPE=JPEG", "\xC3\xA9", "\xFF", "\x01", "X-A", "GEO:1;2", "FREEBUSY:",
      "/PT1H", "CN=\"a,b\"", "TZID=Europe/Berlin", "data:,x%20y", "CATEGORIES:a,,b", "TRIGGER:-PT15M"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 60);
  std::string text;
  for (int i = length(rng); i > 0; --i) text += kPieces[pick(rng)];
  return text;
}

TEST(RobustnessTest, ArbitraryTextsParseAndWrite) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_text(rng);
    for (bool strict : {false, true}) {
      Parser p(text);
      p.strict = strict;
      for (int calls = 0;; ++calls) {
        ASSERT_LT(calls, 10000) << text;
        Entry e = p.entry();
        if (std::holds_alternative<Eof>(e.value)) break;
        std::string out;
        if (const auto* cal = std::get_if<ICalendar>(&e.value)) cal->write_to(out);
        if (const auto* card = std::get_if<VCard>(&e.value)) {
          VCard::write_text(card->entries, out, VCardVersion::V4_0);
          VCard::write_text(card->entries, out, VCardVersion::V2_1);
        }
        std::size_t from = 0;
        for (std::size_t at; (at = out.find("\r\n", from)) != std::string::npos; from = at + 2) {
          ASSERT_LE(at - from, 75u) << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace v016::quillet
