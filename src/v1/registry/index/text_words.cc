#include "v1/registry/index/text_words.h"

#include <memory>
#include <string>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

namespace v1::registry::index {

namespace {

bool is_word_char(UChar32 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (c >= 0xAA && u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  if (c >= 0xB2) {
    const int8_t t = u_charType(c);
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
  }
  return false;
}

bool needs_lowering(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) && !u_hasBinaryProperty(c, UCHAR_LOWERCASE);
}

// The full lower-case form with the root locale's context rules (final
// sigma included); the word unchanged if the mapping fails.
std::string to_lower(std::string_view word) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  if (U_FAILURE(status)) return std::string(word);
  std::string out(word.size() * 3 + 4, '\0');
  const auto length = static_cast<int32_t>(word.size());
  int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), word.data(), length,
                                   &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(n));
    n = ucasemap_utf8ToLower(map.get(), out.data(), n, word.data(), length, &status);
  }
  if (U_FAILURE(status)) return std::string(word);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

void index_text_words(IndexKeySet& set, Property property, std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  int32_t word_start = -1;
  bool lower = false;

  auto finish = [&](int32_t end) {
    if (word_start >= 0 && end - word_start >= 2) {
      const std::string_view word = text.substr(static_cast<std::size_t>(word_start),
                                                static_cast<std::size_t>(end - word_start));
      set.insert(IndexEntry::indexed(property, lower ? IndexValue::owned_text(to_lower(word))
                                                     : IndexValue::text(word)));
    }
    word_start = -1;
    lower = false;
  };

  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c >= 0 && is_word_char(c)) {
      if (word_start < 0) word_start = start;
      if (!lower && c >= 'A' && needs_lowering(c)) lower = true;
    } else {
      finish(start);
    }
  }
  finish(length);
}

}  // namespace v1::registry::index
