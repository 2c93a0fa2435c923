#include "platform/log/format.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "platform/text/utf8.h"

namespace platform::log {

namespace {

using platform::text::kReplacementCharacter;
using platform::text::utf8_char_length;

void append_control(std::string& out, unsigned c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: out += fmt::format("\\u{:04x}", c);
  }
}

// An ASCII byte: C0 controls and DEL escaped, the rest kept.
void append_ascii(std::string& out, unsigned c) {
  if (c < 0x20 || c == 0x7F) {
    append_control(out, c);
  } else {
    out += static_cast<char>(c);
  }
}

// Appends `s` character by character: an ASCII byte goes to `ascii`, a
// well-formed longer character is copied (a C1 control escaped when
// `escape_c1`), and each byte that does not start a well-formed character
// becomes one U+FFFD.
template <class Ascii>
void append_escaped(std::string& out, std::string_view s, bool escape_c1, Ascii ascii) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ascii(c);
      ++i;
      continue;
    }
    const std::size_t n = utf8_char_length(s, i);
    if (n == 0) {
      out += kReplacementCharacter;
      ++i;
    } else if (escape_c1 && n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
      append_control(out, static_cast<unsigned char>(s[i + 1]));
      i += 2;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
}

// Control characters (C0, DEL and C1) escaped, quotes and backslashes kept:
// the message of a text line stays one line and cannot drive the terminal.
void append_text_escaped(std::string& out, std::string_view s) {
  append_escaped(out, s, true, [&](unsigned c) { append_ascii(out, c); });
}

std::string format_double(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  std::string s = fmt::format("{}", v);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

void append_value(std::string& out, const FieldValue& value, bool json) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          out += '"';
          append_json_escaped(out, v);
          out += '"';
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          const bool finite = std::isfinite(v);
          if (json && !finite) out += '"';
          out += format_double(v);
          if (json && !finite) out += '"';
        } else {
          out += fmt::format("{}", v);
        }
      },
      value);
}

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Error: return "\x1b[31m";
    case Level::Warn: return "\x1b[33m";
    case Level::Info: return "\x1b[32m";
    case Level::Debug: return "\x1b[34m";
    case Level::Trace: return "\x1b[35m";
  }
  return "";
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view s) {
  append_escaped(out, s, false, [&](unsigned c) {
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      append_ascii(out, c);
    }
  });
}

std::string format_timestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto secs = floor<seconds>(time);
  const auto micros = duration_cast<microseconds>(time - secs).count();
  const std::time_t t = system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
}

std::string format_text(const Event& event, bool color) {
  std::string out;
  out.reserve(64 + event.message.size());
  const auto paint = [&](std::string_view code, auto&& body) {
    if (color) out += code;
    body();
    if (color) out += kReset;
  };
  paint(kDim, [&] { out += format_timestamp(event.time); });
  out += ' ';
  paint(level_colour(event.level), [&] { out += fmt::format("{:>5}", level_label(event.level)); });
  out += ' ';
  paint(kDim, [&] {
    append_text_escaped(out, event.target);
    out += ':';
  });
  out += ' ';
  append_text_escaped(out, event.message);
  for (const auto& f : event.fields) {
    out += ' ';
    append_text_escaped(out, f.name);
    out += '=';
    append_value(out, f.value, false);
  }
  return out;
}

std::string format_json(const Event& event) {
  std::string out;
  out.reserve(96 + event.message.size());
  out += "{\"timestamp\":\"";
  out += format_timestamp(event.time);
  out += "\",\"level\":\"";
  out += level_label(event.level);
  out += "\",\"target\":\"";
  append_json_escaped(out, event.target);
  out += "\",\"message\":\"";
  append_json_escaped(out, event.message);
  out += "\",\"fields\":{";
  bool first = true;
  for (const auto& f : event.fields) {
    if (!first) out += ',';
    first = false;
    out += '"';
    append_json_escaped(out, f.name);
    out += "\":";
    append_value(out, f.value, true);
  }
  out += "}}";
  return out;
}

}  // namespace platform::log
