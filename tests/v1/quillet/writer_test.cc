// The output buffer and the folding writer: where folds fall for each write
// mode, the escapes and encoders, and failures of the sink.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "v1/quillet/writer.h"

namespace v1::quillet {
namespace {

using generic::calendar::ICalendarDuration;
using generic::calendar::PartialDateTime;

struct FoldedOutput {
  std::string text;
  std::size_t line_length = 0;
  bool ok = false;
};

// Runs `write` on a line that already holds `start` octets and gives what
// it added.
FoldedOutput fold_output(std::size_t start, const std::function<bool(FoldedWriter&)>& write) {
  std::string out;
  StringSink sink{out};
  LineBuffer buffer(sink);
  FoldedWriter w(buffer);
  EXPECT_TRUE(w.write_bytes(std::string(start, 'x')));
  FoldedOutput result;
  result.ok = write(w) && buffer.flush();
  result.line_length = w.line_length();
  result.text = out.substr(start);
  return result;
}

std::string folded_repeat(std::string_view piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

const std::string kFoldedEuro = "\xE2\x82\xAC";
const std::string kFoldedEmoji = "\xF0\x9F\x98\x80";

TEST(V1FoldedWriter, TextFoldsBetweenCharacters) {
  struct Case {
    std::size_t start;
    std::string text;
    std::string expected;
    std::size_t line_length;
  } cases[] = {
      {0, std::string(75, 'a'), std::string(75, 'a'), 75},
      {75, "b", "\r\n b", 2},
      {0, "", "", 0},
      {40, "", "", 40},
      {73, kFoldedEuro, "\r\n " + kFoldedEuro, 4},
      {72, kFoldedEuro, kFoldedEuro, 75},
      {0, std::string(74, 'a') + kFoldedEuro, std::string(74, 'a') + "\r\n " + kFoldedEuro, 4},
      {72, "ab" + kFoldedEuro, "ab\r\n " + kFoldedEuro, 4},
      {74, kFoldedEmoji, "\r\n " + kFoldedEmoji, 5},
      // A continuation line takes 74 octets after its space.
      {0, std::string(150, 'a'), std::string(75, 'a') + "\r\n " + std::string(74, 'a') + "\r\n a", 2},
  };
  for (const auto& c : cases) {
    const auto r = fold_output(c.start, [&](FoldedWriter& w) { return w.write_text(c.text); });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, c.expected) << c.start << " " << c.text;
    EXPECT_EQ(r.line_length, c.line_length) << c.start << " " << c.text;
  }
}

TEST(V1FoldedWriter, LongMultiOctetTextKeepsCharactersWhole) {
  const std::string text = folded_repeat("\xC3\xA9", 100) + folded_repeat(kFoldedEuro, 20);  // 260 octets
  const auto r = fold_output(0, [&](FoldedWriter& w) { return w.write_text(text); });
  std::string unfolded;
  std::size_t pos = 0;
  for (bool first = true;; first = false) {
    const std::size_t end = r.text.find("\r\n", pos);
    const std::string line = r.text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    EXPECT_LE(line.size(), 75u);
    if (!first) {
      ASSERT_EQ(line[0], ' ');
      unfolded += line.substr(1);
    } else {
      unfolded += line;
    }
    if (end == std::string::npos) break;
    // No line ends inside a character.
    EXPECT_NE(static_cast<unsigned char>(r.text[end + 3]) & 0xC0, 0x80);
    pos = end + 2;
  }
  EXPECT_EQ(unfolded, text);
}

TEST(V1FoldedWriter, WholeTokenAndByteWrites) {
  struct Case {
    const char* what;
    std::size_t start;
    std::function<bool(FoldedWriter&)> write;
    std::string expected;
    std::size_t line_length;
  } cases[] = {
      {"name of 74 at 2", 2, [](FoldedWriter& w) { return w.write_token(std::string(74, 'N')); },
       "\r\n " + std::string(74, 'N'), 75},
      {"name of 80 splits", 0, [](FoldedWriter& w) { return w.write_token(std::string(80, 'N')); },
       std::string(75, 'N') + "\r\n NNNNN", 6},
      {"escape at 74", 74, [](FoldedWriter& w) { return w.write_escaped_text(";", true, true); }, "\r\n \\;", 3},
      {"escape at 73", 73, [](FoldedWriter& w) { return w.write_escaped_text(";", true, true); }, "\\;", 75},
      {"one character at 75", 75, [](FoldedWriter& w) { return w.write_whole(":"); }, "\r\n :", 2},
      {"one character at 74", 74, [](FoldedWriter& w) { return w.write_whole(":"); }, ":", 75},
      {"bytes split anywhere", 70, [](FoldedWriter& w) { return w.write_bytes(";BYMONTHDAY="); },
       ";BYMO\r\n NTHDAY=", 8},
      {"character sink", 74, [](FoldedWriter& w) { return w.write_char(U'\u00e9'); }, "\r\n \xC3\xA9", 3},
      {"quoted value at 75", 75, [](FoldedWriter& w) { return w.write_quoted_param_value("a"); },
       "\r\n \"a\"", 4},
      {"boundary line", 0, [](FoldedWriter& w) { return w.write_boundary_line("BEGIN:", "VEVENT"); },
       "BEGIN:VEVENT\r\n", 0},
  };
  for (const auto& c : cases) {
    const auto r = fold_output(c.start, c.write);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.text, c.expected) << c.what;
    EXPECT_EQ(r.line_length, c.line_length) << c.what;
  }
}

TEST(V1FoldedWriter, TextEscapes) {
  struct Case {
    std::string text;
    bool semicolons, commas;
    std::string expected;
  } cases[] = {
      {"a;b,c\\d:e\"f", true, true, "a\\;b\\,c\\\\d:e\"f"},
      {"a;b,c\\d", false, false, "a;b,c\\\\d"},
      {"a;b,c", true, false, "a\\;b,c"},
      {"x\r\ny\nz\r", true, true, "x\\r\\ny\\nz\\r"},
      {"\t\x01", true, true, "\t\x01"},
  };
  for (const auto& c : cases) {
    const auto r = fold_output(0, [&](FoldedWriter& w) { return w.write_escaped_text(c.text, c.semicolons, c.commas); });
    EXPECT_EQ(r.text, c.expected) << c.text;
  }
  const auto uri = fold_output(0, [](FoldedWriter& w) { return w.write_line_breaks_escaped("a;b,c\\d\r\ne\nf"); });
  EXPECT_EQ(uri.text, "a;b,c\\d\\r\\ne\\nf");
}

TEST(V1FoldedWriter, ParameterValueEncoding) {
  struct Case {
    std::string text;
    ParamEscape mode;
    std::string expected;
  } cases[] = {
      {"a\r\nb", ParamEscape::Caret, "a^nb"},
      {"a\rb\r", ParamEscape::Caret, "a^nb^n"},
      {"a\nb", ParamEscape::Caret, "a^nb"},
      {"say \"hi\"", ParamEscape::Caret, "say ^'hi^'"},
      {"a^b", ParamEscape::Caret, "a^^b"},
      {"a\\b", ParamEscape::Caret, "a\\\\b"},
      {"a\x07" "b\x01\x7F\tc", ParamEscape::Caret, "ab\tc"},
      {"a\r\nb\rc", ParamEscape::Backslash, "a\\nb\\nc"},
      {"a^b\"c", ParamEscape::Backslash, "a^b\\\"c"},
      {"a:b;c", ParamEscape::Caret, "a:b;c"},
  };
  for (const auto& c : cases) {
    const auto r = fold_output(0, [&](FoldedWriter& w) { return w.write_param_value(c.text, c.mode); });
    EXPECT_EQ(r.text, c.expected) << c.text;
  }
  EXPECT_EQ(fold_output(0, [](FoldedWriter& w) { return w.write_quoted_param_value("a\"b"); }).text, "\"a^'b\"");
}

TEST(V1FoldedWriter, NumbersAndBase64) {
  struct Case {
    uint64_t value;
    std::size_t width;
    std::string expected;
  } numbers[] = {{7, 2, "07"}, {123, 2, "123"}, {0, 0, "0"}, {12345, 4, "12345"},
                 {UINT64_MAX, 30, "18446744073709551615"}, {5, 25, "00000000000000000005"}};
  for (const auto& c : numbers) {
    EXPECT_EQ(fold_output(0, [&](FoldedWriter& w) { return w.write_padded_number(c.value, c.width); }).text,
              c.expected);
  }
  EXPECT_EQ(fold_output(0, [](FoldedWriter& w) { return w.write_signed_number(INT64_MIN); }).text,
            "-9223372036854775808");

  const auto base64 = [](std::size_t start, std::string bytes) {
    return fold_output(start, [&](FoldedWriter& w) {
      bool failed = false;
      w.write_base64(bytes, failed);
      return !failed;
    });
  };
  EXPECT_EQ(base64(0, "").text, "");
  EXPECT_EQ(base64(0, "abc").text, "YWJj");
  EXPECT_EQ(base64(0, "ab").text, "YWI=");
  // Ends exactly at octet 75: no fold after it.
  const auto full = base64(71, "abc");
  EXPECT_EQ(full.text, "YWJj");
  EXPECT_EQ(full.line_length, 75u);
  EXPECT_EQ(base64(73, "abcd").text, "YW\r\n JjZA==");
  // Across the 768-byte chunks: 800 bytes give 1068 characters, padding
  // only at the very end.
  const auto long_run = base64(0, std::string(800, '\xFF'));
  std::string unfolded;
  for (char c : long_run.text) {
    if (c != '\r' && c != '\n' && c != ' ') unfolded += c;
  }
  EXPECT_EQ(unfolded, std::string(1066, '/') + "8=");
}

TEST(V1FoldedWriter, Durations) {
  struct Case {
    ICalendarDuration d;
    std::string expected;
  } cases[] = {
      {{}, "PT0S"},
      {{.neg = true}, "-PT0S"},
      {{.weeks = 1}, "P1W"},
      {{.weeks = 1, .days = 2}, "P1W2D"},
      {{.minutes = 90}, "PT90M"},
      {{.seconds = 90}, "PT90S"},
      {{.days = 1, .hours = 12}, "P1DT12H"},
      {{.neg = true, .hours = 1, .minutes = 30}, "-PT1H30M"},
      {{.days = 4000000000u, .seconds = 1}, "P4000000000DT1S"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fold_output(0, [&](FoldedWriter& w) { return w.write_duration(c.d); }).text, c.expected);
  }
}

PartialDateTime folded_date_time(std::optional<uint16_t> y, uint8_t mo, uint8_t d, std::optional<uint8_t> h = {},
                          std::optional<uint8_t> mi = {}, std::optional<uint8_t> s = {}) {
  PartialDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

PartialDateTime folded_with_offset(PartialDateTime t, std::optional<uint8_t> h, std::optional<uint8_t> m, bool minus) {
  t.tz_hour = h;
  t.tz_minute = m;
  t.tz_minus = minus;
  return t;
}

TEST(V1FoldedWriter, DateTimeForms) {
  using F = DateTimeForm;
  const PartialDateTime local = folded_date_time(2024, 1, 2, 3, 4, 5);
  struct Case {
    PartialDateTime value;
    F form;
    std::string expected;
  } cases[] = {
      {folded_with_offset(local, 0, 0, false), F::DateTime, "20240102T030405Z"},
      {folded_with_offset(local, 0, 0, true), F::DateTime, "20240102T030405Z"},
      {folded_with_offset(local, 2, 0, false), F::DateTime, "20240102T030405"},
      {folded_with_offset(local, 0, std::nullopt, false), F::DateTime, "20240102T030405"},
      {local, F::Date, "20240102"},
      {folded_date_time(2024, 1, 2), F::DateTime, "20240102T000000"},
      {local, F::Time, "030405"},
      {folded_with_offset(local, 0, 0, false), F::Time, "030405Z"},
      {folded_date_time(99, 1, 2), F::Date, "00990102"},
      {folded_date_time(12345, 1, 2), F::Date, "123450102"},
      {folded_date_time(std::nullopt, 1, 2, 3, 4, 5), F::DateTime, "00000102T030405"},
      {folded_date_time(2024, 13, 150), F::Date, "202413150"},
      {folded_with_offset({}, 5, 30, true), F::UtcOffset, "-0530"},
      {folded_with_offset({}, 5, 0, true), F::UtcOffset, "-0500"},
      {folded_with_offset({}, 0, 0, false), F::UtcOffset, "+0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fold_output(0, [&](FoldedWriter& w) { return w.write_date_time_form(c.value, c.form); }).text,
              c.expected);
  }
  // A card's offset: "Z" for zero whatever the sign, minutes only when
  // present.
  struct Offset {
    PartialDateTime value;
    std::string expected;
  } offsets[] = {
      {{}, ""},
      {folded_with_offset({}, 0, std::nullopt, true), "Z"},
      {folded_with_offset({}, 5, std::nullopt, false), "+05"},
      {folded_with_offset({}, 5, 0, false), "+0500"},
      {folded_with_offset({}, 1, 30, true), "-0130"},
  };
  for (const auto& c : offsets) {
    EXPECT_EQ(fold_output(0, [&](FoldedWriter& w) { return w.write_utc_offset(c.value); }).text, c.expected);
  }
}

// Takes at most `budget` pieces, then refuses.
struct FoldedRefusingSink {
  std::string out;
  int budget = 0;
  bool write_str(std::string_view text) {
    if (budget-- <= 0) return false;
    out.append(text);
    return true;
  }
};

TEST(V1LineBuffer, HandOversAndFailures) {
  FoldedRefusingSink sink{.out = {}, .budget = 1};
  LineBuffer buffer(sink);
  EXPECT_TRUE(buffer.append("abc"));
  EXPECT_EQ(buffer.fill(), 3u);
  EXPECT_EQ(sink.out, "");
  // A long piece: the held bytes first, then the piece, which the sink
  // refuses.
  EXPECT_FALSE(buffer.write_through(std::string(300, 'x')));
  EXPECT_EQ(sink.out, "abc");
  EXPECT_EQ(buffer.error(), WriteError{WriteError::Kind::SinkRefused});
  EXPECT_FALSE(buffer.flush());

  std::string text;
  StringSink good{text};
  LineBuffer staged(good);
  EXPECT_TRUE(staged.write_through(std::string(255, 'y')));
  EXPECT_EQ(staged.fill(), 255u);
  EXPECT_TRUE(staged.write_through(std::string(256, 'z')));
  EXPECT_EQ(text, std::string(255, 'y') + std::string(256, 'z'));
  EXPECT_EQ(staged.fill(), 0u);

  LineBuffer checked(good);
  EXPECT_FALSE(checked.write_validated("\xC3"));
  EXPECT_EQ(checked.error(), WriteError{WriteError::Kind::InvalidUtf8});
  // Held bytes are checked when handed over: an unfinished character fails
  // the flush and nothing reaches the sink.
  text.clear();
  LineBuffer split(good);
  EXPECT_TRUE(split.append("a\xE2\x82"));
  EXPECT_FALSE(split.flush());
  EXPECT_EQ(split.error(), WriteError{WriteError::Kind::InvalidUtf8});
  EXPECT_EQ(text, "");
  // Nothing held: flushing succeeds and hands nothing over.
  LineBuffer empty(sink);
  EXPECT_TRUE(empty.flush());
}

}  // namespace
}  // namespace v1::quillet
