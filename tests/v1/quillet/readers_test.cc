// The shared value readers and decoders: integers, floats, calendar scales,
// UTC offsets, compact date-times, "data:" URIs, base64, quoted-printable,
// the value decoder and the direct base64 value reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "v1/quillet/parser.h"
#include "v1/quillet/values.h"

namespace v1::quillet {
namespace {

Token token_of(std::string_view text) {
  Token t;
  t.view = text;
  return t;
}

TEST(V1Readers, LenientInteger) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {{"12 3", 123},
               {"1\t2", 12},
               {"-", 0},
               {"", 0},
               {"  ", 0},
               {"99999999999999999999", 9223372036854775807},
               {"-99999999999999999999", -9223372036854775807},
               {"+7", 7},
               {"12a", std::nullopt},
               {"--1", std::nullopt},
               {"1-2", std::nullopt}};
  for (const auto& c : cases) {
    auto r = token_of(c.text).to_integer_lenient();
    if (c.value) {
      EXPECT_EQ(r, *c.value) << c.text;
    } else {
      EXPECT_EQ(r, std::unexpected(std::string(c.text))) << c.text;
    }
  }
}

TEST(V1Readers, StrictIntegerAndFloat) {
  EXPECT_EQ(token_of("-9223372036854775808").to_integer(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(token_of("00012").to_integer(), 12);
  EXPECT_EQ(token_of("+5").to_integer(), 5);
  for (const char* bad : {"9223372036854775808", " 12", "", "+", "1 "}) {
    EXPECT_EQ(token_of(bad).to_integer(), std::unexpected(std::string(bad))) << bad;
  }
  EXPECT_EQ(token_of("1.5").to_float(), 1.5);
  EXPECT_EQ(token_of("-2e3").to_float(), -2000.0);
  for (const char* bad : {"1e400", "inf", "NaN", " 1", "x", "", "+-1"}) {
    EXPECT_EQ(token_of(bad).to_float(), std::unexpected(std::string(bad))) << bad;
  }
}

TEST(V1Readers, CalendarScale) {
  EXPECT_EQ(token_of("Chinese").to_calendar_scale(), CalendarScale::Chinese);
  EXPECT_EQ(token_of("islamic-civil").to_calendar_scale(), CalendarScale::IslamicCivil);
  for (const char* bad : {"gregorian ", "julian"}) {
    EXPECT_EQ(token_of(bad).to_calendar_scale(), std::unexpected(std::string(bad)));
  }
}

TEST(V1Readers, UtcOffset) {
  struct Case {
    const char* text;
    std::optional<uint8_t> hour;
    std::optional<uint8_t> minute;
    bool minus;
  } cases[] = {{"-0530", 5, 30, true}, {"+01:00", 1, std::nullopt, false}, {"+010000", 1, 0, false},
               {"+123", 12, 3, false}, {"+1a", 1, std::nullopt, false},    {"Zfoo", 0, 0, false},
               {"+99", 99, std::nullopt, false}};
  for (const auto& c : cases) {
    auto r = token_of(c.text).to_utc_offset();
    ASSERT_TRUE(r) << c.text;
    PartialDateTime want;
    want.tz_hour = c.hour;
    want.tz_minute = c.minute;
    want.tz_minus = c.minus;
    EXPECT_EQ(*r, want) << c.text;
  }
  for (const char* bad : {"+ab", "+:01", "0100", " +01", "", "+"}) {
    EXPECT_EQ(token_of(bad).to_utc_offset(), std::unexpected(std::string(bad))) << bad;
  }
}

TEST(V1Readers, CompactDateTime) {
  auto [t, complete] = read_compact_date_time("20240131t101112z", false);
  EXPECT_TRUE(complete);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.second, 12);
  EXPECT_EQ(t.tz_hour, 0);
  EXPECT_EQ(t.tz_minute, 0);
  EXPECT_TRUE(read_compact_date_time("20240131", false).second);
  EXPECT_FALSE(read_compact_date_time("20240131", true).second);
  auto odd = read_compact_date_time("99999999", false).first;
  EXPECT_EQ(odd.year, 9999);
  EXPECT_EQ(odd.month, 99);
  EXPECT_EQ(odd.day, 99);
  auto [g, g_complete] = read_compact_date_time("2024-01-31", false);
  EXPECT_FALSE(g_complete);
  EXPECT_EQ(g.year, 2024);
  EXPECT_FALSE(g.month);
}

TEST(V1Readers, DataUris) {
  struct Case {
    const char* text;
    bool readable;
    std::optional<std::string> type;
    std::string bytes;
  } cases[] = {
      {"data:text/plain;base64,SGVsbG8=", true, "text/plain", "Hello"},
      {"DATA:,Hello%20World", true, std::nullopt, "Hello World"},
      {"data:text/plain;charset=utf-8;base64,SGk=", true, "text/plain;charset=utf-8", "Hi"},
      {"data:image/png\\,abc", true, "image/png", "abc"},
      {"data:,", false, {}, {}},
      {"data:text/plain", false, {}, {}},
      {"data:,a%zz", false, {}, {}},
      {"data:;base64,S-_x", false, {}, {}},
      {"http://x/", false, {}, {}},
  };
  for (const auto& c : cases) {
    const auto d = Data::from_uri(c.text);
    ASSERT_EQ(d.has_value(), c.readable) << c.text;
    if (!d) continue;
    EXPECT_EQ(d->content_type, c.type) << c.text;
    EXPECT_EQ(d->data, c.bytes) << c.text;
  }
}

TEST(V1Readers, TransferDecoders) {
  for (const char* ok : {"SGVsbG8", "SGVs\r\nbG8=", "SGVsbG8==", "SG=VsbG8"}) {
    EXPECT_EQ(decode_base64(ok), "Hello") << ok;
  }
  EXPECT_EQ(decode_base64("SGVsbG8hA"), "Hello!");  // a lone last character gives no byte
  EXPECT_EQ(decode_base64("SG-_"), std::nullopt);
  struct Case {
    const char* text;
    std::optional<std::string> out;
  } qp[] = {{"a=3db", "a=b"},       {"a=\r\nb", "ab"},     {"a=\nb", "ab"},      {"a=ZZb", std::nullopt},
            {"a=3", std::nullopt},  {"ab  ", "ab"},        {"ab \r\nc", "ab\r\nc"}, {"x=", "x"},
            {"plain text", "plain text"}};
  for (const auto& c : qp) EXPECT_EQ(decode_quoted_printable(c.text), c.out) << c.text;
}

TEST(V1Readers, ValueDecoder) {
  using K = Decoded::Kind;
  struct Case {
    std::optional<std::string> charset;
    VCardEncoding encoding;
    const char* text;
    bool ended_line;
    K kind;
    std::string value;
  } cases[] = {
      {std::nullopt, VCardEncoding::QuotedPrintable, "caf=E9", true, K::Text, "caf\xC3\xA9"},
      {"utf-8", VCardEncoding::QuotedPrintable, "caf=E9", true, K::Binary, "caf\xE9"},
      {"iso-8859-1", VCardEncoding::QuotedPrintable, "caf=E9", true, K::Text, "caf\xC3\xA9"},
      {"ISO-8859-1", VCardEncoding::QuotedPrintable, "=80", true, K::Text, "\xE2\x82\xAC"},
      {"koi8-r", VCardEncoding::QuotedPrintable, "=C1", true, K::Text, "\xD0\xB0"},
      {"no-such-set", VCardEncoding::QuotedPrintable, "caf=C3=A9", true, K::Text, "caf\xC3\xA9"},
      {std::nullopt, VCardEncoding::Base64, "Y2Fm6Q==", true, K::Binary, "caf\xE9"},
      {std::nullopt, VCardEncoding::Base64, "aGVsbG8=", true, K::Text, "hello"},
      {std::nullopt, VCardEncoding::QuotedPrintable, "a=3Db  ", false, K::Text, "a=b  "},
      {std::nullopt, VCardEncoding::QuotedPrintable, "a=3Db  ", true, K::Text, "a=b"},
  };
  for (const auto& c : cases) {
    DecodeContext ctx{c.charset, c.encoding, false};
    const auto d = decode_value(ctx, c.text, c.ended_line);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->kind, c.kind) << c.text;
    EXPECT_EQ(d->value, c.value) << c.text;
  }
  DecodeContext binary{std::nullopt, VCardEncoding::Base64, true};
  EXPECT_EQ(decode_value(binary, "aGk=", true)->kind, K::Binary);
  DecodeContext base64{std::nullopt, VCardEncoding::Base64, false};
  EXPECT_FALSE(decode_value(base64, "!!!", true));
}

TEST(V1Readers, DirectBase64Value) {
  std::optional<std::string> bytes;
  Parser p("QUJD\r\n REVG\r\nX:y");
  p.stop_set = stop_bits::kBackslash | stop_bits::kBase64;
  auto t = p.read_base64_value(bytes);
  ASSERT_TRUE(t);
  EXPECT_EQ(bytes, "ABCDEF");
  EXPECT_EQ(t->text(), "QUJD\r\n REVG");
  EXPECT_EQ(t->stop, TokenStop::LineEnd);
  EXPECT_EQ(p.position(), 13u);
  EXPECT_EQ(p.last_end, 10u);

  // A continuation line in base64 mode: no direct result, the tokenizer
  // joins the lines.
  bytes.reset();
  Parser q("QUJD\r\nREVG\r\n\r\n");
  q.stop_set = stop_bits::kBackslash | stop_bits::kBase64;
  t = q.read_base64_value(bytes);
  ASSERT_TRUE(t);
  EXPECT_FALSE(bytes);
  EXPECT_EQ(t->text(), "QUJDREVG");

  // Another stop set: the ordinary token.
  Parser r("QUJD;x");
  r.stop_set = stop_sets::kSemicolonList;
  t = r.read_base64_value(bytes);
  EXPECT_EQ(t->text(), "QUJD");
  EXPECT_FALSE(bytes);
}

}  // namespace
}  // namespace v1::quillet
