#include "v1/utils/glob/glob_pattern.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace v1::utils::glob {
namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = 0;
  const auto n = static_cast<int32_t>(text.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, n, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

// Appends the literal tokens of `c`, lower-cased by the full default mapping
// when `ignore_case` is set.
void push_literal(std::vector<GlobToken>& out, char32_t c, bool ignore_case) {
  if (!ignore_case) {
    out.push_back(GlobToken::literal(c));
  } else if (c >= 'A' && c <= 'Z') {
    out.push_back(GlobToken::literal(c + 32));
  } else if (c < 0x80) {
    out.push_back(GlobToken::literal(c));
  } else {
    UChar src[2];
    int32_t len = 0;
    UBool error = false;
    U16_APPEND(src, len, 2, static_cast<UChar32>(c), error);
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strToLower(dst, 8, src, len, "", &status);
    if (error || U_FAILURE(status)) {
      out.push_back(GlobToken::literal(c));
      return;
    }
    for (int32_t i = 0; i < n;) {
      UChar32 lc;
      U16_NEXT(dst, i, n, lc);
      out.push_back(GlobToken::literal(static_cast<char32_t>(lc)));
    }
  }
}

}  // namespace

GlobPattern::GlobPattern(std::string_view text, bool ignore_case) : ignore_case_(ignore_case) {
  const std::vector<char32_t> chars = code_points(text);
  size_t i = 0;
  while (i < chars.size()) {
    bool escaped = false;
    if (chars[i] == U'\\') {
      escaped = true;
      if (++i == chars.size()) break;  // a trailing backslash gives nothing
    }
    const char32_t c = chars[i];
    if (!escaped && c == U'?') {
      tokens_.push_back(GlobToken::any_one());
      ++i;
    } else if (!escaped && c == U'*') {
      uint64_t run = 0;
      while (i < chars.size() && chars[i] == U'*') {
        ++run;
        ++i;
      }
      tokens_.push_back(GlobToken::star_run(run));
    } else {
      push_literal(tokens_, c, ignore_case);
      ++i;
    }
  }
}

GlobPattern GlobPattern::compile(std::string_view text) {
  bool has_wildcard = false;
  bool has_backslash = false;
  char prev = 0;
  for (char c : text) {
    if ((c == '*' || c == '?') && prev != '\\') has_wildcard = true;
    if (c == '\\') has_backslash = true;
    prev = c;
  }
  if (has_wildcard) return GlobPattern(text, false);
  GlobPattern p;
  p.literal_form_ = true;
  if (has_backslash) {
    for (char c : text) {
      if (c != '\\') p.literal_.push_back(c);
    }
  } else {
    p.literal_ = std::string(text);
  }
  return p;
}

}  // namespace v1::utils::glob
