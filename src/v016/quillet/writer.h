// Content-line writing shared by the iCalendar and vCard writers: a folding
// writer that keeps every physical line at most 75 octets (the line break
// not counted; a fold is CR LF and one space) and never splits a UTF-8
// character, and the primitives that put values into it.
//
//   FoldingWriter w(out);
//   w.write_token("SUMMARY");
//   w.write_token(":");
//   write_text(w, summary, true, true);
//   out += "\r\n";
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "v016/quillet/icalendar.h"

namespace v016::quillet {

class FoldingWriter {
 public:
  static constexpr std::size_t kLineLimit = 75;

  explicit FoldingWriter(std::string& out, std::size_t line_len = 0) : out_(out), line_len_(line_len) {}

  // Flowing text: fills the line, cutting at the last character boundary
  // that fits. A short text that does not fit is split once; a text of 75
  // octets or more is cut into parts that fill each line.
  void write_str(std::string_view text);
  // A fragment that must stay whole (a keyword, an escape pair, one character):
  // folds first when it does not fit. Pieces of 75 octets or more flow.
  void write_token(std::string_view fragment);
  void fold();

  std::size_t line_len() const { return line_len_; }
  std::string& out() { return out_; }

 private:
  std::string& out_;
  std::size_t line_len_;
};

// A TEXT value: backslash, LF and CR escaped; ';' and ',' as the flags say.
void write_text(FoldingWriter& w, std::string_view text, bool escape_semicolon, bool escape_comma);
// A parameter value, between double quotes when it holds a space, '"', ',',
// ':', ';' or '='; control characters other than TAB are dropped.
void write_param_value(FoldingWriter& w, std::string_view text);
// Base64 of the bytes, standard alphabet with "=" padding.
void write_base64(FoldingWriter& w, std::string_view bytes);
// A URI: a location as text (';' and ',' escaped in a property value), or
// "data:" with the media type, ";base64" and the data.
void write_uri(FoldingWriter& w, const Uri& uri, bool in_value);
// yyyymmddThhmmssZ of a count of seconds since 1970-01-01T00:00:00Z.
void write_utc_timestamp(std::string& out, int64_t seconds);

// One content line per entry, each ended by CR LF; the caller stands at the
// start of a line.
void write_icalendar_entries(std::string& out, const std::vector<ICalendarEntry>& entries);

}  // namespace v016::quillet
