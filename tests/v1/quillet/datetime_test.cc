// Date-time checks, zone placement, instants with saturation, and exact and
// nominal span arithmetic.
#include <gtest/gtest.h>

#include <unordered_set>

#include "v1/quillet/datetime.h"

namespace v1::quillet {
namespace {

PartialDateTime partial(std::optional<uint16_t> y, std::optional<uint8_t> mo, std::optional<uint8_t> d,
                        std::optional<uint8_t> h = std::nullopt, std::optional<uint8_t> mi = std::nullopt) {
  PartialDateTime p;
  p.year = y;
  p.month = mo;
  p.day = d;
  p.hour = h;
  p.minute = mi;
  return p;
}

CivilDateTime civil(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *CivilDateTime::make(y, mo, d, h, mi, s);
}

Tz named_zone(std::string_view name) { return *Tz::from_iana_name(name); }

TEST(V1DateTime, ValidDatesOnly) {
  struct Case {
    uint16_t y;
    uint8_t m, d;
    bool valid;
  } cases[] = {
      {2024, 2, 29, true}, {2000, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false},
      {2024, 4, 31, false}, {2024, 0, 1, false}, {2024, 13, 1, false}, {10000, 1, 1, false},
      {0, 1, 1, true},      {2024, 1, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_date_time(partial(c.y, c.m, c.d)).has_value(), c.valid) << c.y << "-" << int(c.m) << "-" << int(c.d);
  }
  EXPECT_FALSE(to_date_time(partial(std::nullopt, 1, 1, 10, 0)));
  auto midnight = to_date_time(partial(2024, 3, 10));
  ASSERT_TRUE(midnight);
  EXPECT_EQ(midnight->first, civil(2024, 3, 10));
  EXPECT_EQ(midnight->second, std::nullopt);
  auto leap_second = partial(2024, 3, 10, 23, 59);
  leap_second.second = 60;
  EXPECT_FALSE(to_date_time(leap_second));
}

TEST(V1DateTime, Offsets) {
  auto p = partial(2024, 3, 10, 2, 30);
  p.tz_minute = 30;
  p.tz_minus = true;
  EXPECT_EQ(to_date_time(p)->second, std::nullopt);  // minutes without hours: no offset
  p.tz_hour = 5;
  EXPECT_EQ(to_date_time(p)->second, -(5 * 3600 + 30 * 60));
  p.tz_hour = 24;
  p.tz_minute = 0;
  EXPECT_FALSE(to_date_time(p));
}

TEST(V1DateTime, ToTimestamp) {
  auto p = partial(2024, 3, 10, 2, 30);
  p.tz_hour = 5;
  p.tz_minute = 0;
  // 2024-03-09T21:30:00Z
  EXPECT_EQ(to_timestamp(p), 1710019800);
  p.tz_minus = true;
  // 2024-03-10T07:30:00Z
  EXPECT_EQ(to_timestamp(p), 1710055800);
  p.minute.reset();
  EXPECT_EQ(to_timestamp(p), std::nullopt);
  EXPECT_EQ(to_timestamp(partial(1970, 1, 1, 0, 0)), 0);
}

TEST(V1DateTime, TimestampSaturates) {
  const ZonedDateTime late{Tz::fixed(-18000), civil(9999, 12, 31, 23), -18000};
  EXPECT_EQ(datetime_to_timestamp(late), (Instant{253402207200, 999999999}));
  const ZonedDateTime early{Tz::fixed(18000), civil(-9999, 1, 1), 18000};
  EXPECT_EQ(datetime_to_timestamp(early), (Instant{-377705023201, 0}));
  const ZonedDateTime epoch{Tz::floating(), civil(1970, 1, 1), 0};
  EXPECT_EQ(datetime_to_timestamp(epoch), (Instant{0, 0}));
  // Before the epoch the nanoseconds take the sign of the seconds.
  ZonedDateTime before{Tz::floating(), civil(1969, 12, 31, 23, 59, 59), 0};
  before.date_time.nanosecond = 500000000;
  EXPECT_EQ(datetime_to_timestamp(before), (Instant{0, -500000000}));
}

TEST(V1DateTime, ResolveAndToZoned) {
  const std::optional<Tz> paris = named_zone("Europe/Paris");
  auto plus_one = Tz::resolve({civil(2024, 1, 1, 10), 3600}, paris);
  ASSERT_TRUE(plus_one);
  EXPECT_EQ(plus_one->tz, Tz::fixed(3600));
  auto utc = Tz::resolve({civil(2024, 1, 1, 10), 0}, paris);
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->tz.code(), 593);
  EXPECT_EQ(Tz::resolve({civil(2024, 1, 1, 10), std::nullopt}, std::nullopt), std::nullopt);
  EXPECT_EQ(Tz::resolve({civil(2024, 1, 1, 10), std::nullopt}, Tz::zone(599)), std::nullopt);
  EXPECT_EQ(Tz::resolve({civil(2024, 1, 1, 10), std::nullopt}, Tz::floating())->offset, 0);

  // New York: clocks move back from 02:00 to 01:00 on 2024-11-03 and forward
  // from 02:00 to 03:00 on 2024-03-10.
  const std::optional<Tz> ny = named_zone("America/New_York");
  EXPECT_EQ(Tz::resolve({civil(2024, 11, 3, 1, 30), std::nullopt}, ny)->offset, -4 * 3600);
  EXPECT_EQ(Tz::to_zoned(ny, civil(2024, 11, 3, 1, 30))->offset, -5 * 3600);
  for (const auto& gap : {Tz::resolve({civil(2024, 3, 10, 2, 30), std::nullopt}, ny), Tz::to_zoned(ny, civil(2024, 3, 10, 2, 30))}) {
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->offset, -5 * 3600);
    EXPECT_EQ(gap->date_time, civil(2024, 3, 10, 2, 30));
  }
  auto zoned = to_zoned(partial(2024, 13, 1), paris);
  EXPECT_EQ(zoned, std::nullopt);
}

TEST(V1DateTime, EqualityByInstant) {
  const ZonedDateTime a{Tz::fixed(3600), civil(2024, 1, 1, 11), 3600};
  const ZonedDateTime b{Tz::zone(kUtcZone), civil(2024, 1, 1, 10), 0};
  EXPECT_EQ(a, b);
  std::unordered_set<ZonedDateTime> set{a};
  EXPECT_TRUE(set.contains(b));
  EXPECT_LT(b, *b.add_exact(1, 0));
}

TEST(V1DateTime, AddExact) {
  const ZonedDateTime last{Tz::zone(kUtcZone), civil(9999, 12, 30, 22), 0};
  ASSERT_EQ(datetime_to_timestamp(last).seconds, 253402207200);
  EXPECT_EQ(last.add_exact(1, 0), std::nullopt);
  const ZonedDateTime epoch{Tz::zone(kUtcZone), civil(1970, 1, 1), 0};
  auto before = epoch.add_exact(0, -1);
  ASSERT_TRUE(before);
  EXPECT_EQ(datetime_to_timestamp(*before), (Instant{0, -1}));
  EXPECT_EQ(before->date_time, (CivilDateTime{1969, 12, 31, 23, 59, 59, 999999999}));
  EXPECT_EQ(epoch.add_exact(INT64_MAX, 0), std::nullopt);
}

TEST(V1DateTime, NominalKeepsWallClockExactDoesNot) {
  const std::optional<Tz> ny = named_zone("America/New_York");
  const auto start = *Tz::to_zoned(ny, civil(2024, 3, 9, 12));
  const auto nominal = start.add_span(NominalSpan{{86400, 0}, {}});
  ASSERT_TRUE(nominal);
  EXPECT_EQ(nominal->date_time, civil(2024, 3, 10, 12));
  EXPECT_EQ(nominal->offset, -4 * 3600);
  const auto exact = start.add_exact(86400, 0);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->date_time, civil(2024, 3, 10, 13));

  EXPECT_EQ(start.span_until(*nominal), TimeSpan(NominalSpan{{86400, 0}, {}}));
  const ZonedDateTime fixed{Tz::fixed(-4 * 3600), civil(2024, 3, 10, 12), -4 * 3600};
  EXPECT_EQ(start.span_until(fixed), TimeSpan(ExactSpan{82800, 0}));
  const ZonedDateTime f1{Tz::fixed(3600), civil(2024, 1, 1), 3600};
  const ZonedDateTime f2{Tz::fixed(3630), civil(2024, 1, 2), 3630};
  EXPECT_EQ(f1.span_until(f2), TimeSpan(NominalSpan{{86400, 0}, {}}));
  // Out of range years give none.
  const ZonedDateTime end{Tz::floating(), civil(9999, 12, 31, 23), 0};
  EXPECT_EQ(end.add_span(NominalSpan{{3600, 0}, {}}), std::nullopt);
}

}  // namespace
}  // namespace v1::quillet
