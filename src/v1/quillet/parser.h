// The text front end of the version 1 calendar and contact library: a Parser
// over one whole text (one or more calendar or contact objects) and its
// content-line tokenizer.
//
// The caller names the characters that end a token or need rewriting by
// setting `stop_set` before each `token()` call. A token is a view of the
// input while its text is exactly an input range, and becomes an owned text
// at the first byte that needs rewriting (a fold, an escape, a dropped byte,
// a quote inside the token, held-back blanks).
//
//   Parser p(text);
//   p.stop_set = stop_sets::kWholeLine;
//   while (auto t = p.token()) { ... t->text() ... t->stop ... }
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "v1/quillet/values.h"

namespace v1::quillet {

struct Entry;
struct ICalendarComponentType;

enum class TokenStop : uint8_t { Colon = 0, Semicolon = 1, Comma = 2, Equals = 3, Dot = 4, LineEnd = 5 };

// Bits 1 to 10 select character classes, bits 11 and 12 are modes; bit 0
// (line ends) is always active.
using StopSet = uint16_t;

namespace stop_bits {
inline constexpr StopSet kLineEnd = 0x0001;
inline constexpr StopSet kWhitespace = 0x0002;
inline constexpr StopSet kBackslash = 0x0004;
inline constexpr StopSet kQuote = 0x0008;
inline constexpr StopSet kColon = 0x0010;
inline constexpr StopSet kSemicolon = 0x0020;
inline constexpr StopSet kComma = 0x0040;
inline constexpr StopSet kEquals = 0x0080;
inline constexpr StopSet kDot = 0x0100;
inline constexpr StopSet kControl = 0x0200;
inline constexpr StopSet kCaret = 0x0400;
// A line break after "=" stays in the token (quoted-printable soft break).
inline constexpr StopSet kQuotedPrintable = 0x0800;
// A following line of base64 characters only continues the token.
inline constexpr StopSet kBase64 = 0x1000;
}  // namespace stop_bits

namespace stop_sets {
inline constexpr StopSet kInitial = 0x00FC;
// BEGIN lines, iCalendar property and parameter names.
inline constexpr StopSet kNames = 0x00FE;
// vCard property names with their group prefix.
inline constexpr StopSet kGroupedNames = 0x01FE;
inline constexpr StopSet kParameterValue = 0x067E;
inline constexpr StopSet kRecurrenceRule = 0x00F6;
// The whole rest of the line; also used to skip a bad line.
inline constexpr StopSet kWholeLine = 0x0004;
inline constexpr StopSet kSemicolonList = 0x0024;
inline constexpr StopSet kCommaList = 0x0046;
inline constexpr StopSet kStructured = 0x0064;
}  // namespace stop_sets

struct Token {
  // The text: `view` (a range of the input) unless `owned`.
  std::string_view view;
  std::string owned_text;
  bool owned = false;
  // Offsets of the first and the last input byte that gave content
  // (inclusive); for an empty token both are the offset of the stop
  // character (the line feed for a line end).
  uint64_t start = 0;
  uint64_t end = 0;
  TokenStop stop = TokenStop::LineEnd;

  std::string_view text() const { return owned ? std::string_view(owned_text) : view; }
  bool empty() const { return text().empty(); }
  // The text as an owned string (moved out when owned); an ill-formed UTF-8
  // sequence becomes U+FFFD, so that every text of the model is UTF-8.
  std::string into_text() &&;

  // Readers of the text; each hands the text back when it does not read
  // (readers.cc).
  // A sign first, digits, blanks anywhere; saturates; empty is 0.
  std::expected<int64_t, std::string> to_integer_lenient() &&;
  // [+-]digits in the signed 64-bit range, nothing else.
  std::expected<int64_t, std::string> to_integer() &&;
  // A finite decimal floating-point number.
  std::expected<double, std::string> to_float() &&;
  std::expected<CalendarScale, std::string> to_calendar_scale() &&;
  // "Z", or a sign with up to two hour and two minute digits: a value
  // holding only the offset parts.
  std::expected<PartialDateTime, std::string> to_utc_offset() &&;
};

class Parser {
 public:
  static constexpr uint64_t kNoEnd = ~uint64_t{0};

  // REQUIRES: `input` outlives the parser and every token it hands out.
  explicit Parser(std::string_view input)
      : input_(input), reserve_budget(input.size() / 8) {}

  // The next token under `stop_set`; none once the input is exhausted.
  std::optional<Token> token();

  // A base64 value read and decoded straight from the input when the stop
  // set is backslash and base64 mode only: on success `decoded` holds the
  // bytes and the token is the raw value text. Otherwise the ordinary next
  // token, `decoded` untouched.
  std::optional<Token> read_base64_value(std::optional<std::string>& decoded);

  // The next top-level object of the text (entry.cc).
  Entry entry();
  // The readers `entry` hands an object to, after its BEGIN line.
  Entry vcard();
  Entry icalendar(ICalendarComponentType root);

  std::string_view input() const { return input_; }
  uint64_t position() const { return position_; }
  // Only the base64 value reader moves the position besides the tokenizer.
  void set_position(uint64_t position) { position_ = position; }

 private:
  std::string_view input_;
  uint64_t position_ = 0;

 public:
  // Parameter-value tokens a component reader holds while it reads a line.
  std::vector<Token> pending;
  // `end` of the most recent non-empty token; kNoEnd at first.
  uint64_t last_end = kNoEnd;
  // Initial capacity the component readers take their entry lists from.
  uint64_t reserve_budget;
  StopSet stop_set = stop_sets::kInitial;
  // Report malformed input with the error entries instead of skipping it;
  // off in every parser this program creates.
  bool strict = false;
};

}  // namespace v1::quillet
