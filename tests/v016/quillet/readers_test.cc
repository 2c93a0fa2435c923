// Token readers, word readers, "data:" URIs, DATE/TIME/PERIOD readers.
#include <gtest/gtest.h>

#include "v016/quillet/icalendar.h"
#include "v016/quillet/parser.h"

namespace v016::quillet {
namespace {

Token token_of(std::string_view text) {
  Token t;
  t.slice = text;
  return t;
}

TEST(ReadersTest, Integers) {
  struct Case {
    const char* text;
    std::optional<int64_t> lenient;
    std::optional<int64_t> strict;
  } cases[] = {
      {" 12 ", 12, std::nullopt},
      {"1 2", 12, std::nullopt},
      {"99999999999999999999", INT64_MAX, std::nullopt},
      {"1-2", std::nullopt, std::nullopt},
      {"", 0, std::nullopt},
      {"-", 0, std::nullopt},
      {"+7", 7, 7},
      {" 7", 7, std::nullopt},
      {"9223372036854775808", INT64_MAX, std::nullopt},
      {"-9223372036854775808", -INT64_MAX, INT64_MIN},
  };
  for (const auto& c : cases) {
    auto l = token_of(c.text).into_integer_lenient();
    EXPECT_EQ(l ? std::optional(*l) : std::nullopt, c.lenient) << c.text;
    if (!l) {
      EXPECT_EQ(l.error(), c.text);
    }
    auto s = token_of(c.text).into_integer();
    EXPECT_EQ(s ? std::optional(*s) : std::nullopt, c.strict) << c.text;
  }
}

TEST(ReadersTest, UtcOffsetTokens) {
  auto off = [](const char* text) { return token_of(text).into_utc_offset(); };
  EXPECT_EQ(*off("-0500"), (PartialDateTime{{}, {}, {}, {}, {}, {}, 5, 0, true}));
  EXPECT_EQ(*off("+05:30"), (PartialDateTime{{}, {}, {}, {}, {}, {}, 5, {}, false}));
  EXPECT_EQ(*off("Z"), (PartialDateTime{{}, {}, {}, {}, {}, {}, 0, 0, false}));
  EXPECT_EQ(off("EST").error(), "EST");
  EXPECT_EQ(off("+").error(), "+");
}

TEST(ReadersTest, EncodingsScalesAndWords) {
  EXPECT_EQ(parse_encoding("b"), Encoding::Base64);
  EXPECT_EQ(parse_encoding("Base64"), Encoding::Base64);
  EXPECT_EQ(parse_encoding("quoted-printable"), Encoding::QuotedPrintable);
  EXPECT_EQ(parse_encoding("7bit"), std::nullopt);
  EXPECT_EQ(parse_calendar_scale("gregorian"), CalendarScale::Gregorian);
  EXPECT_EQ(parse_word<ICalendarMethod>("declinecounter"), ICalendarMethod::Declinecounter);
  EXPECT_EQ(parse_word<ICalendarMethod>("DECLINE-COUNTER"), std::nullopt);
  EXPECT_EQ(parse_word<ICalendarFreeBusyType>("FREE"), ICalendarFreeBusyType::Free);
  EXPECT_EQ(as_str(LinkRelation{132}), "working-copy-of");
  EXPECT_EQ(parse_link_relation("restconf"), LinkRelation{103});
}

TEST(ReadersTest, ParameterValueTexts) {
  EXPECT_EQ(as_text(ICalendarParameterValue(true)), "TRUE");
  EXPECT_EQ(as_text(ICalendarParameterValue(ICalendarRelated::End)), "END");
  EXPECT_EQ(as_text(ICalendarParameterValue(ICalendarScheduleForceSend::Request)), "REQUEST");
  EXPECT_EQ(as_text(ICalendarParameterValue(LinkRelation{132})), "working-copy-of");
  EXPECT_EQ(as_text(ICalendarParameterValue(uint64_t{5})), std::nullopt);
  EXPECT_EQ(as_text(ICalendarParameterValue(Uri(Data{std::nullopt, "x"}))), std::nullopt);
  EXPECT_EQ(as_text(ICalendarValue(ICalendarTransparency::Transparent)), "TRANSPARENT");
}

TEST(ReadersTest, DataUris) {
  EXPECT_EQ(parse_data_uri("data:image/png;base64,iVBORw=="), (Data{"image/png", "\x89PNG"}));
  EXPECT_EQ(parse_data_uri("data:,hello%20world"), (Data{std::nullopt, "hello world"}));
  EXPECT_EQ(parse_data_uri("data:text/plain;charset=utf-8,a%2cb"), (Data{"text/plain", "a,b"}));
  EXPECT_EQ(parse_data_uri("DATA:;hi"), (Data{std::nullopt, "hi"}));
  EXPECT_EQ(parse_data_uri("data:image/png,"), std::nullopt);
  EXPECT_EQ(parse_data_uri("data:,a%zz"), std::nullopt);
  EXPECT_EQ(parse_data_uri("data:"), std::nullopt);
  EXPECT_EQ(parse_data_uri("http://x"), std::nullopt);
}

PartialDateTime date(std::optional<uint16_t> y, std::optional<uint8_t> m, std::optional<uint8_t> d) {
  PartialDateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}

TEST(ReadersTest, DatesTimesAndPeriods) {
  struct Case {
    const char* text;
    bool ok;
    PartialDateTime want;
  } dates[] = {
      {"20240131", true, date(2024, 1, 31)},
      {"2024 01 31", true, date(2024, 1, 31)},
      {"2024-01-31", false, date(2024, {}, {})},
      {"202401", false, date(2024, 1, {})},
      {"20241399", true, date(2024, 13, 99)},
  };
  for (const auto& c : dates) {
    ByteCursor cursor(c.text);
    PartialDateTime t;
    EXPECT_EQ(parse_date(cursor, t), c.ok) << c.text;
    EXPECT_EQ(t, c.want) << c.text;
  }
  ByteCursor cursor("103000Z");
  PartialDateTime t;
  ASSERT_TRUE(parse_time(cursor, t));
  EXPECT_EQ(t, (PartialDateTime{{}, {}, {}, 10, 30, 0, 0, 0, false}));

  const PartialDateTime start{1997, 3, 8, 16, 0, 0, 0, 0, false};
  EXPECT_EQ(parse_period("19970308T160000Z/PT8H30M"),
            ICalendarPeriod(std::in_place_index<1>, start, ICalendarDuration{false, 0, 0, 8, 30, 0}));
  EXPECT_EQ(parse_period("19970308T160000Z/19970308T180000Z"),
            ICalendarPeriod(std::in_place_index<0>, start, PartialDateTime{1997, 3, 8, 18, 0, 0, 0, 0, false}));
  EXPECT_EQ(parse_period("19970308/P1D"), std::nullopt);
}

TEST(ReadersTest, NamesAndValueKinds) {
  EXPECT_EQ(ICalendarProperty::parse("dtStart")->id, ICalendarProperty::kDtstart);
  EXPECT_EQ(ICalendarProperty::parse("DTSTART "), std::nullopt);
  EXPECT_EQ(ICalendarProperty::parse("X-WR-CALNAME"), std::nullopt);
  EXPECT_EQ(ICalendarComponentType::parse("vevent")->id, ICalendarComponentType::VEvent);
  EXPECT_EQ(ICalendarComponentType::parse("VSTATUS")->id, ICalendarComponentType::VStatus);
  EXPECT_EQ(ICalendarComponentType::parse("VCARD"), std::nullopt);
  EXPECT_EQ(ICalendarProperty::free_form("x-Mixed").as_str(), "x-Mixed");
  using K = ICalendarValueKind;
  auto kind = [](uint8_t id) { return ICalendarProperty::fixed(id).value_kind(); };
  EXPECT_EQ(ICalendarProperty::free_form("X").value_kind(),
            std::pair(value_kind_of(ICalendarValueType::Text), ValueSeparator::Semicolon));
  EXPECT_EQ(kind(ICalendarProperty::kGeo), std::pair(value_kind_of(ICalendarValueType::Float), ValueSeparator::Semicolon));
  EXPECT_EQ(kind(ICalendarProperty::kExdate),
            std::pair(value_kind_of(ICalendarValueType::DateTime), ValueSeparator::Comma));
  EXPECT_EQ(kind(ICalendarProperty::kBegin), std::pair(value_kind_of(ICalendarValueType::Text), ValueSeparator::None));
  EXPECT_EQ(kind(25).first, K::Transparency);
}

}  // namespace
}  // namespace v016::quillet
