#include "v1/sieve/quote.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include "platform/text/utf8.h"

namespace v1::sieve {
namespace {

void append_utf8(std::string& out, UChar32 c) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, c, error);
  if (!error) out.append(buf, static_cast<std::size_t>(n));
}

void append_escaped(std::string& out, UChar32 c, char quote) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\0': out += "\\0"; return;
    case '\\': out += "\\\\"; return;
    default: break;
  }
  if (c == quote) {
    out += '\\';
    out += static_cast<char>(c);
    return;
  }
  if (c == ' ' || (u_isprint(c) && !u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND))) {
    append_utf8(out, c);
    return;
  }
  out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
}

}  // namespace

std::string quoted_text(std::string_view text) {
  std::string valid = platform::text::lossy_utf8(text);
  std::string out = "\"";
  const auto* s = reinterpret_cast<const uint8_t*>(valid.data());
  int32_t i = 0, n = static_cast<int32_t>(valid.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    append_escaped(out, c, '"');
  }
  out += '"';
  return out;
}

std::string quoted_char(std::uint8_t byte) {
  std::string out = "'";
  append_escaped(out, static_cast<UChar32>(byte), '\'');
  out += '\'';
  return out;
}

}  // namespace v1::sieve
