// The output buffer, the folding writer and its encoders.
#include "v1/quillet/writer.h"

#include <algorithm>
#include <string>

#include "platform/codec/base64.h"
#include "platform/text/utf8.h"

namespace v1::quillet {
namespace {

constexpr std::size_t kFoldedBase64Chunk = 768;
constexpr std::size_t kFoldedNumberWidth = 20;

bool folded_is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The replacement of the parameter value byte at `i` in the given mode;
// `special` is false for an ordinary byte, and an empty replacement of a
// special byte drops it.
std::string_view folded_param_replacement(std::string_view text, std::size_t i, ParamEscape mode, bool& special) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  const bool caret = mode == ParamEscape::Caret;
  special = true;
  switch (c) {
    case '\n': return caret ? "^n" : "\\n";
    case '\r':
      if (i + 1 < text.size() && text[i + 1] == '\n') return {};
      return caret ? "^n" : "\\n";
    case '"': return caret ? "^'" : "\\\"";
    case '\\': return "\\\\";
    case '^':
      if (caret) return "^^";
      break;
    case '\t': break;
    default:
      if (c < 0x20 || c == 0x7F) return {};
      break;
  }
  special = false;
  return {};
}

}  // namespace

bool LineBuffer::write_through(std::string_view piece) {
  if (error_) return false;
  if (fill_ > 0) {
    const std::string_view held(bytes_.data(), fill_);
    if (!platform::text::is_valid_utf8(held)) return fail(WriteError::Kind::InvalidUtf8);
    if (!sink_.write(held)) return fail(WriteError::Kind::SinkRefused);
    fill_ = 0;
  }
  if (piece.size() >= kPassThrough) {
    if (!sink_.write(piece)) return fail(WriteError::Kind::SinkRefused);
    return true;
  }
  piece.copy(bytes_.data(), piece.size());
  fill_ = piece.size();
  return true;
}

bool LineBuffer::write_validated(std::string_view piece) {
  if (!platform::text::is_valid_utf8(piece)) return fail(WriteError::Kind::InvalidUtf8);
  return write_through(piece);
}

bool LineBuffer::flush() {
  if (error_) return false;
  return fill_ == 0 || write_through({});
}

bool FoldedWriter::write_text(std::string_view text) {
  while (!text.empty()) {
    const std::size_t space = room();
    if (text.size() <= space) {
      line_length_ += text.size();
      return buffer_.append(text);
    }
    std::size_t cut = space;
    while (cut > 0 && folded_is_continuation_byte(text[cut])) --cut;
    if (cut > 0) {
      line_length_ += cut;
      if (!buffer_.append(text.substr(0, cut))) return false;
      text.remove_prefix(cut);
    }
    if (!fold()) return false;
  }
  return true;
}

bool FoldedWriter::write_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    if (line_length_ >= kLineLimit && !fold()) return false;
    const std::size_t n = std::min(room(), bytes.size());
    line_length_ += n;
    if (!buffer_.append(bytes.substr(0, n))) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

bool FoldedWriter::write_char(char32_t c) {
  std::string encoded;
  platform::text::append_utf8(encoded, c);
  return write_whole(encoded);
}

bool FoldedWriter::write_padded_number(uint64_t value, std::size_t min_width) {
  std::array<char, kFoldedNumberWidth> digits;
  std::size_t n = 0;
  do {
    digits[kFoldedNumberWidth - 1 - n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const std::size_t width = std::min(std::max(min_width, n), kFoldedNumberWidth);
  while (n < width) digits[kFoldedNumberWidth - 1 - n++] = '0';
  return write_bytes(std::string_view(digits.data() + kFoldedNumberWidth - n, n));
}

bool FoldedWriter::write_signed_number(int64_t value) {
  if (value < 0) {
    if (!write_bytes("-")) return false;
    return write_padded_number(0 - static_cast<uint64_t>(value), 0);
  }
  return write_padded_number(static_cast<uint64_t>(value), 0);
}

void FoldedWriter::write_base64(std::string_view bytes, bool& failed) {
  while (!bytes.empty() && !failed) {
    const std::string_view chunk = bytes.substr(0, kFoldedBase64Chunk);
    bytes.remove_prefix(chunk.size());
    if (!write_bytes(platform::codec::base64_encode(chunk))) failed = true;
  }
}

bool FoldedWriter::write_boundary_line(std::string_view keyword, std::string_view name) {
  return write_whole(keyword) && write_token(name) && line_end();
}

bool FoldedWriter::write_escaped_text(std::string_view text, bool escape_semicolons, bool escape_commas) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view escape;
    switch (text[i]) {
      case '\\': escape = "\\\\"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      case ';':
        if (escape_semicolons) escape = "\\;";
        break;
      case ',':
        if (escape_commas) escape = "\\,";
        break;
      default: break;
    }
    if (escape.empty()) continue;
    if (!write_text(text.substr(run, i - run)) || !write_whole(escape)) return false;
    run = i + 1;
  }
  return write_text(text.substr(run));
}

bool FoldedWriter::write_line_breaks_escaped(std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    if (!write_text(text.substr(run, i - run)) || !write_whole(text[i] == '\n' ? "\\n" : "\\r")) return false;
    run = i + 1;
  }
  return write_text(text.substr(run));
}

bool FoldedWriter::write_param_value(std::string_view text, ParamEscape mode) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool special = false;
    const std::string_view replacement = folded_param_replacement(text, i, mode, special);
    if (!special) continue;
    if (!write_text(text.substr(run, i - run))) return false;
    if (!replacement.empty() && !write_whole(replacement)) return false;
    run = i + 1;
  }
  return write_text(text.substr(run));
}

bool FoldedWriter::write_quoted_param_value(std::string_view text, ParamEscape mode) {
  return write_whole("\"") && write_param_value(text, mode) && write_whole("\"");
}

bool FoldedWriter::write_duration(const generic::calendar::ICalendarDuration& duration) {
  return write_bytes(duration.text());
}

bool FoldedWriter::write_two_digits(std::optional<uint8_t> part) { return write_padded_number(part.value_or(0), 2); }

bool FoldedWriter::write_date_time_form(const generic::calendar::PartialDateTime& value, DateTimeForm form) {
  std::string text;
  generic::calendar::append_date_time_text(text, value, form);
  return write_bytes(text);
}

bool FoldedWriter::write_utc_offset(const generic::calendar::PartialDateTime& v) {
  if (!v.tz_hour) return true;
  if (*v.tz_hour == 0 && v.tz_minute.value_or(0) == 0) return write_whole("Z");
  if (!write_whole(v.tz_minus ? "-" : "+") || !write_two_digits(v.tz_hour)) return false;
  return !v.tz_minute || write_two_digits(v.tz_minute);
}

}  // namespace v1::quillet
