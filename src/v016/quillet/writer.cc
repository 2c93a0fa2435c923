// The folding writer and its primitives.
#include "v016/quillet/writer.h"

#include <fmt/format.h>

#include "platform/codec/base64.h"

namespace v016::quillet {
namespace {

bool is_boundary(std::string_view text, std::size_t i) {
  return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

// The largest character boundary i with 0 < i <= limit; 0 when none.
std::size_t last_boundary(std::string_view text, std::size_t limit) {
  for (std::size_t i = std::min(limit, text.size()); i > 0; --i) {
    if (is_boundary(text, i)) return i;
  }
  return 0;
}

std::size_t char_length(std::string_view text, std::size_t pos) {
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, text.size() - pos);
}

}  // namespace

void FoldingWriter::fold() {
  out_ += "\r\n ";
  line_len_ = 1;
}

void FoldingWriter::write_str(std::string_view rest) {
  for (;;) {
    const std::size_t avail = line_len_ >= kLineLimit ? 0 : kLineLimit - line_len_;
    if (rest.size() <= avail) {
      out_ += rest;
      line_len_ += rest.size();
      return;
    }
    std::size_t i = last_boundary(rest, avail);
    if (rest.size() < kLineLimit) {
      if (line_len_ >= kLineLimit || i == 0) {
        fold();
        out_ += rest;
        line_len_ += rest.size();
        return;
      }
    } else if (i == 0) {
      fold();
      i = last_boundary(rest, kLineLimit - 1);
      if (i == 0) i = std::min(rest.size(), char_length(rest, 0));
    }
    out_ += rest.substr(0, i);
    line_len_ += i;
    rest.remove_prefix(i);
  }
}

void FoldingWriter::write_token(std::string_view fragment) {
  if (fragment.size() >= kLineLimit) {
    write_str(fragment);
    return;
  }
  if (line_len_ + fragment.size() > kLineLimit) fold();
  out_ += fragment;
  line_len_ += fragment.size();
}

void write_text(FoldingWriter& w, std::string_view text, bool escape_semicolon, bool escape_comma) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\\') {
      w.write_token("\\\\");
    } else if (c == '\n') {
      w.write_token("\\n");
    } else if (c == '\r') {
      w.write_token("\\r");
    } else if (c == ';' && escape_semicolon) {
      w.write_token("\\;");
    } else if (c == ',' && escape_comma) {
      w.write_token("\\,");
    } else {
      const std::size_t n = char_length(text, i);
      w.write_token(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
}

void write_param_value(FoldingWriter& w, std::string_view text) {
  const bool quoted = text.find_first_of(" \",:;=") != std::string_view::npos;
  if (quoted) w.write_token("\"");
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      w.write_token("\\n");
    } else if (c == '\r') {
      w.write_token("\\r");
    } else if (c == '"') {
      w.write_token("\\\"");
    } else if (c == '\\') {
      w.write_token("\\\\");
    } else if ((c < 0x23 && c != '\t' && c != ' ' && c != '!') || c == 0x7F) {
      // dropped: a parameter value cannot carry it
    } else {
      const std::size_t n = char_length(text, i);
      w.write_token(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  if (quoted) w.write_token("\"");
}

void write_base64(FoldingWriter& w, std::string_view bytes) {
  // Every character is one token, so base64 text fills each line.
  w.write_str(platform::codec::base64_encode(bytes));
}

void write_uri(FoldingWriter& w, const Uri& uri, bool in_value) {
  if (const auto* loc = std::get_if<UriLocation>(&uri)) {
    write_text(w, loc->text, in_value, in_value);
    return;
  }
  const Data& data = std::get<Data>(uri);
  w.write_str("data:");
  if (data.content_type) w.write_str(*data.content_type);
  w.write_str(";");
  w.write_token(in_value ? "base64\\," : "base64,");
  write_base64(w, data.data);
}

void write_utc_timestamp(std::string& out, int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rem = seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Civil date from a day count (proleptic Gregorian).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  fmt::format_to(std::back_inserter(out), "{:04}{:02}{:02}T{:02}{:02}{:02}Z", static_cast<uint16_t>(y), m, d,
                 rem / 3600, rem / 60 % 60, rem % 60);
}

}  // namespace v016::quillet
