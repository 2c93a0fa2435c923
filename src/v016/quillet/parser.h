// The text front end of the calendar and contact library: a Parser over one
// whole text (one or more calendar or contact objects) and its tokenizer.
//
// `token` cuts the text at the stop characters its switches name, unfolds
// continuation lines (a line feed followed by a space or tab) and resolves
// backslash escapes. A token borrows the input for as long as its bytes are
// exactly an input range, and is copied into a buffer at the first byte that
// makes a copy necessary (a fold, an escape, a dropped byte). The component
// readers set all ten switches before each read.
//
//   Parser p(text);
//   while (auto t = p.token()) { ... t->stop ... std::move(*t).into_text() ... }
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generic/calendar/partial_date_time.h"

namespace v016::quillet {

struct Entry;

enum class TokenStop : uint8_t { Colon = 0, Semicolon = 1, Comma = 2, Equal = 3, Dot = 4, LineEnd = 5 };

struct Token {
  // The bytes: a slice of the input, or `buffer` when `owned`.
  std::string_view slice;
  std::string buffer;
  bool owned = false;
  // Offsets of the first and the last byte taken (inclusive); for an empty
  // token both are the offset of the stop character.
  uint64_t start = 0;
  uint64_t end = 0;
  TokenStop stop = TokenStop::LineEnd;

  std::string_view bytes() const { return owned ? std::string_view(buffer) : slice; }
  bool empty() const { return bytes().empty(); }
  // The bytes as text, each ill-formed UTF-8 sequence replaced by U+FFFD.
  std::string into_text() &&;
  std::string text() const;

  // Readers that hand the token's text (as into_text makes it) back when
  // they cannot read it (readers.cc).
  // Lenient: a sign, digits and wide blanks anywhere; saturates; empty is 0.
  std::expected<int64_t, std::string> into_integer_lenient() &&;
  // Strict: [+-]digits within the signed 64-bit range, nothing else.
  std::expected<int64_t, std::string> into_integer() &&;
  // "Z", or a sign with up to two hour and two minute digits: a value
  // holding only the offset parts.
  std::expected<generic::calendar::PartialDateTime, std::string> into_utc_offset() &&;
};

class Parser {
 public:
  // REQUIRES: `input` outlives the parser and every token it hands out.
  explicit Parser(std::string_view input);

  // The next token under the current switches; none once the input is
  // exhausted and nothing was taken since the previous token.
  std::optional<Token> token();

  // The next top-level object of the text (entry.cc).
  Entry entry();

  std::string_view input() const { return input_; }

  // Tokens of one line that a component reader collects and clears again.
  std::vector<Token> tokens;
  // `end` of the last non-empty token returned; none at first.
  std::optional<uint64_t> last_token_end;
  // Strict mode of the component readers; off in every parser this program
  // creates.
  bool strict = false;

  bool stop_colon = true;
  bool stop_semicolon = true;
  bool stop_comma = true;
  bool stop_equal = true;
  bool stop_dot = false;
  bool qp_soft_breaks = false;
  bool base64_continuation = false;
  bool unquote = true;
  bool trim_whitespace = false;
  bool drop_control = false;

  // Assigns all ten switches, in the order above.
  void set_switches(bool colon, bool semicolon, bool comma, bool equal, bool dot, bool qp, bool b64, bool unq,
                    bool trim, bool control) {
    stop_colon = colon;
    stop_semicolon = semicolon;
    stop_comma = comma;
    stop_equal = equal;
    stop_dot = dot;
    qp_soft_breaks = qp;
    base64_continuation = b64;
    unquote = unq;
    trim_whitespace = trim;
    drop_control = control;
  }
  void all_switches_off() { set_switches(false, false, false, false, false, false, false, false, false, false); }

  // Reads and drops tokens until one stops at LineEnd or none is left;
  // returns the last stop seen (LineEnd at the end of the input).
  TokenStop skip_line();

 private:
  struct Byte {
    unsigned char value;
    uint64_t offset;
  };
  std::optional<Byte> read_byte();
  std::optional<Byte> peek_byte();

  std::string_view input_;
  uint64_t position_ = 0;
  std::optional<uint64_t> peeked_;
  bool at_end_ = false;
};

}  // namespace v016::quillet
