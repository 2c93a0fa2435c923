#include "v1/sieve/case_map.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace v1::sieve {

std::string unicode_lowercase(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string lowercase_name(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 127) return unicode_lowercase(text);
  return platform::text::ascii_lowercase(text);
}

std::vector<std::uint32_t> code_points(std::string_view text) {
  std::string valid = platform::text::lossy_utf8(text);
  std::vector<std::uint32_t> out;
  const auto* s = reinterpret_cast<const uint8_t*>(valid.data());
  int32_t i = 0, n = static_cast<int32_t>(valid.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    out.push_back(static_cast<std::uint32_t>(c));
  }
  return out;
}

void fold_pattern_char(std::uint32_t c, std::vector<std::uint32_t>& out) {
  if (c >= 'A' && c <= 'Z') {
    out.push_back(c - 'A' + 'a');
    return;
  }
  if (c < 128 || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE)) {
    out.push_back(c);
    return;
  }
  icu::UnicodeString u(static_cast<UChar32>(c));
  u.toLower(icu::Locale::getRoot());
  for (int32_t i = 0; i < u.length();) {
    UChar32 l = u.char32At(i);
    out.push_back(static_cast<std::uint32_t>(l));
    i += U16_LENGTH(l);
  }
}

void append_utf8(std::string& out, std::uint32_t c) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace v1::sieve
