#include "generic/trc/diag.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "platform/text/utf8.h"
#include "generic/trc/leaf_text.h"

namespace generic::trc {

namespace {

// Decodes one UTF-8 sequence at `s[i]`; returns the code point and advances
// `i`, or returns -1 (and advances by one byte) when no well-formed
// character starts there.
int32_t next_code_point(std::string_view s, size_t& i) {
  const size_t len = platform::text::utf8_char_length(s, i);
  if (len == 0) {
    ++i;
    return -1;
  }
  const auto b0 = static_cast<uint8_t>(s[i]);
  int32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

// Characters shown as \u{...}: control characters and the invisible
// format characters that would otherwise hide in a message.
bool unprintable(int32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
         cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
         cp == 0xFEFF;
}

}  // namespace

void DiagWriter::put(std::string_view s) {
  for (char c : s) {
    if (at_line_start_ && c != '\n') {
      out_.append(static_cast<size_t>(indent_) * 4, ' ');
      at_line_start_ = false;
    }
    out_.push_back(c);
    if (c == '\n') at_line_start_ = true;
  }
}

DiagWriter& DiagWriter::word(std::string_view name) {
  put(name);
  return *this;
}

DiagWriter& DiagWriter::capitalized(std::string_view dashed) {
  bool start = true;
  for (char c : dashed) {
    if (c == '-') {
      start = true;
      continue;
    }
    const char out = start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    put(std::string_view(&out, 1));
    start = false;
  }
  return *this;
}

DiagWriter& DiagWriter::identifier(std::string_view name) {
  if (name.starts_with('@')) name.remove_prefix(1);
  if (name.empty()) return *this;
  const char first = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
  put(std::string_view(&first, 1));
  put(name.substr(1));
  return *this;
}

DiagWriter& DiagWriter::text(std::string_view text) {
  std::string q = "\"";
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const int32_t cp = next_code_point(text, i);
    switch (cp) {
      case '"': q += "\\\""; continue;
      case '\\': q += "\\\\"; continue;
      case '\n': q += "\\n"; continue;
      case '\r': q += "\\r"; continue;
      case '\t': q += "\\t"; continue;
      case 0: q += "\\0"; continue;
      default: break;
    }
    if (cp < 0) {
      q += "\\u{fffd}";  // a byte that is not UTF-8
    } else if (unprintable(cp)) {
      q += fmt::format("\\u{{{:x}}}", cp);
    } else {
      q.append(text.substr(start, i - start));
    }
  }
  q += '"';
  put(q);
  return *this;
}

DiagWriter& DiagWriter::uint(uint64_t value) {
  put(fmt::format("{}", value));
  return *this;
}

DiagWriter& DiagWriter::sint(int64_t value) {
  put(fmt::format("{}", value));
  return *this;
}

DiagWriter& DiagWriter::boolean(bool value) {
  put(value ? "true" : "false");
  return *this;
}

std::string diag_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 400> buf;
  const double mag = std::fabs(value);
  if (mag == 0.0 || (mag >= 1e-4 && mag < 1e16)) {
    std::string s = shortest_fixed_text(value);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  }
  // Shortest scientific form, e.g. "1.5e-05" -> "1.5e-5", "1e+16" -> "1e16".
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  std::string s(buf.data(), r.ptr);
  const auto e = s.find('e');
  std::string mantissa = s.substr(0, e);
  std::string_view exp(s.data() + e + 1, s.size() - e - 1);
  const bool negative = exp.front() == '-';
  if (exp.front() == '-' || exp.front() == '+') exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  return mantissa + "e" + (negative ? "-" : "") + std::string(exp);
}

DiagWriter& DiagWriter::float64(double value) {
  put(diag_float(value));
  return *this;
}

DiagWriter& DiagWriter::bytes(std::span<const uint8_t> bytes) {
  open_list();
  for (uint8_t b : bytes) item().uint(b);
  return close();
}

DiagWriter& DiagWriter::open_tuple(std::string_view name) {
  put(name);
  frames_.push_back({Kind::Tuple, 0});
  return *this;
}

DiagWriter& DiagWriter::open_record(std::string_view name) {
  put(name);
  frames_.push_back({Kind::Record, 0});
  return *this;
}

DiagWriter& DiagWriter::open_list() {
  put("[");
  frames_.push_back({Kind::List, 0});
  return *this;
}

void DiagWriter::begin_member() {
  Frame& f = frames_.back();
  if (f.count == 0) {
    if (f.kind == Kind::Tuple) put("(");
    if (f.kind == Kind::Record) put(" {");
    if (multi_line()) {
      put("\n");
      ++indent_;
    } else if (f.kind == Kind::Record) {
      put(" ");
    }
  } else {
    put(multi_line() ? ",\n" : ", ");
  }
  ++f.count;
}

DiagWriter& DiagWriter::item() {
  begin_member();
  return *this;
}

DiagWriter& DiagWriter::field(std::string_view name) {
  begin_member();
  put(name);
  put(": ");
  return *this;
}

DiagWriter& DiagWriter::close() {
  const Frame f = frames_.back();
  frames_.pop_back();
  if (f.count == 0) {
    if (f.kind == Kind::List) put("]");
    return *this;
  }
  if (multi_line()) {
    put(",\n");
    --indent_;
  }
  switch (f.kind) {
    case Kind::Tuple: put(")"); break;
    case Kind::Record: put(multi_line() ? "}" : " }"); break;
    case Kind::List: put("]"); break;
  }
  return *this;
}

}  // namespace generic::trc
