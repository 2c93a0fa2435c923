// The content-line output of the calendar and card writers: an output buffer
// in front of the caller's sink, and a folding writer that keeps every
// physical line at most 75 octets (the line break not counted) by inserting
// CR LF and one space, with the encoders that put values straight into it.
//
// Write modes of the folding writer:
//   whole  a piece that must not be split (a keyword, "=", an escape): folds
//          first when it does not fit on the line;
//   token  a name: whole below 75 octets, else as text;
//   text   may be cut between any two UTF-8 characters;
//   bytes  may be cut between any two bytes (ASCII only: digits, base64).
// A line filled to exactly 75 octets is folded only when more follows.
//
// Every operation returns false at the first failure of the buffer (the sink
// refused a piece, or bytes to hand over were not valid UTF-8); the writer
// then stops and `LineBuffer::error` says why.
//
//   LineBuffer buffer(sink);
//   FoldedWriter w(buffer);
//   ok = w.write_token("SUMMARY") && w.write_whole(":") && w.write_escaped_text(s, true, true) && w.line_end();
//   ok = ok && buffer.flush();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "generic/calendar/duration.h"
#include "generic/calendar/partial_date_time.h"
#include "v1/quillet/writer_sink.h"

namespace v1::quillet {

// Pending output in front of a sink. Short pieces are collected; the sink
// sees the collected bytes (checked as UTF-8 first) and pieces of 256 bytes
// or more directly.
class LineBuffer {
 public:
  static constexpr std::size_t kSize = 4096;
  static constexpr std::size_t kPassThrough = 256;

  explicit LineBuffer(TextSink sink) : sink_(sink) {}
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Copies the piece when it fits, else `write_through`.
  bool append(std::string_view piece) {
    if (fill_ + piece.size() <= kSize) {
      piece.copy(bytes_.data() + fill_, piece.size());
      fill_ += piece.size();
      return true;
    }
    return write_through(piece);
  }
  // Hands the collected bytes over, then the piece when it is 256 bytes or
  // more; a shorter piece is kept.
  bool write_through(std::string_view piece);
  // `write_through` of a piece that must be valid UTF-8.
  bool write_validated(std::string_view piece);
  // Hands the collected bytes over; nothing to do when none are held.
  bool flush();

  std::size_t fill() const { return fill_; }
  // The first failure, if any.
  std::optional<WriteError> error() const { return error_; }

 private:
  bool fail(WriteError::Kind kind) {
    if (!error_) error_ = WriteError{kind};
    return false;
  }

  TextSink sink_;
  std::size_t fill_ = 0;
  std::optional<WriteError> error_;
  std::array<char, kSize> bytes_;
};

// How a parameter value marks what it cannot hold: caret (^n, ^', ^^) or
// backslash (\n, \", as older cards write).
enum class ParamEscape : uint8_t { Caret, Backslash };

using generic::calendar::DateTimeForm;

class FoldedWriter {
 public:
  static constexpr std::size_t kLineLimit = 75;

  explicit FoldedWriter(LineBuffer& buffer) : buffer_(buffer) {}

  bool fold() {
    line_length_ = 1;
    return buffer_.append("\r\n ");
  }
  bool line_end() {
    line_length_ = 0;
    return buffer_.append("\r\n");
  }

  bool write_whole(std::string_view piece) {
    if (line_length_ + piece.size() > kLineLimit && !fold()) return false;
    line_length_ += piece.size();
    return buffer_.append(piece);
  }
  bool write_token(std::string_view name) {
    return name.size() < kLineLimit ? write_whole(name) : write_text(name);
  }
  bool write_text(std::string_view text);
  bool write_bytes(std::string_view bytes);

  // Character-sink methods, for formatted output through this writer.
  bool write_str(std::string_view text) { return write_text(text); }
  bool write_char(char32_t c);

  // Decimal digits, zero-padded to `min_width` (at most 20 characters).
  bool write_padded_number(uint64_t value, std::size_t min_width);
  // Decimal, "-" before a negative value.
  bool write_signed_number(int64_t value);
  // RFC 4648 base64 with padding; the first failure sets `failed`, after
  // which nothing more is written.
  void write_base64(std::string_view bytes, bool& failed);
  // "BEGIN:" or "END:", the name, the line end.
  bool write_boundary_line(std::string_view keyword, std::string_view name);
  // Backslash, LF and CR escaped; ";" and "," when asked.
  bool write_escaped_text(std::string_view text, bool escape_semicolons, bool escape_commas);
  // Only CR and LF escaped (URIs and calendar addresses).
  bool write_line_breaks_escaped(std::string_view text);
  // A parameter value, unquoted; control characters other than TAB dropped.
  bool write_param_value(std::string_view text, ParamEscape mode = ParamEscape::Caret);
  bool write_quoted_param_value(std::string_view text, ParamEscape mode = ParamEscape::Caret);
  // [-]P[nW][nD][T[nH][nM][nS]], PT0S when all parts are 0.
  bool write_duration(const generic::calendar::ICalendarDuration& duration);
  // yyyymmdd, yyyymmddThhmmss[Z], hhmmss[Z] or +hhmm/-hhmm; absent parts are
  // 0 and "Z" stands for an offset of 0 hours and 0 minutes.
  bool write_date_time_form(const generic::calendar::PartialDateTime& value, DateTimeForm form);
  // A card's UTC offset: nothing when absent, "Z" for zero, else the sign,
  // two hour digits and the minute digits when present.
  bool write_utc_offset(const generic::calendar::PartialDateTime& value);

  std::size_t line_length() const { return line_length_; }
  LineBuffer& buffer() { return buffer_; }

 private:
  std::size_t room() const { return line_length_ > kLineLimit ? 0 : kLineLimit - line_length_; }
  bool write_two_digits(std::optional<uint8_t> part);

  LineBuffer& buffer_;
  std::size_t line_length_ = 0;
};

}  // namespace v1::quillet
