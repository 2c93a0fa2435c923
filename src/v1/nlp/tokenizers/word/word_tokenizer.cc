#include "v1/nlp/tokenizers/word/word_tokenizer.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <bitset>
#include <memory>

namespace v1::nlp::tokenizers::word {
namespace {

bool icu_is_word(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool icu_is_upper(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_UPPERCASE); }

// Word and uppercase bits of every code point below U+10000, built once.
struct BmpTables {
  std::bitset<65536> word;
  std::bitset<65536> upper;
  BmpTables() {
    for (UChar32 c = 0; c < 65536; ++c) {
      word[static_cast<size_t>(c)] = icu_is_word(c);
      upper[static_cast<size_t>(c)] = icu_is_upper(c);
    }
  }
};

const BmpTables& bmp_tables() {
  static const auto* tables = new BmpTables();
  return *tables;
}

bool is_ascii_word(uint8_t b) { return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'); }

struct Char {
  UChar32 cp;      // negative for an invalid byte
  std::size_t len;  // bytes in the input
};

Char decode(std::string_view text, std::size_t pos) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  auto i = static_cast<int32_t>(pos);
  UChar32 c;
  U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
  return {c, static_cast<std::size_t>(i) - pos};
}

bool is_word(UChar32 c) {
  if (c < 0) return false;
  if (c < 0x10000) return bmp_tables().word[static_cast<size_t>(c)];
  return icu_is_word(c);
}

bool is_upper(UChar32 c) {
  if (c < 0x10000) return bmp_tables().upper[static_cast<size_t>(c)];
  return icu_is_upper(c);
}

std::string to_lower(std::string_view word) {
  std::string out;
  out.reserve(word.size() + 4);
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(word.data(), static_cast<int32_t>(word.size())), sink,
                            nullptr, status);
  if (U_FAILURE(status)) return std::string(word);
  return out;
}

}  // namespace

std::optional<Token> WordTokenizer::next() {
  const std::size_t n = text_.size();
  std::size_t pos = position_;
  while (true) {
    // 1. Pass over separators.
    std::size_t start = pos;
    while (start < n) {
      const auto b = static_cast<uint8_t>(text_[start]);
      if (b < 0x80) {
        if (is_ascii_word(b)) break;
        ++start;
        continue;
      }
      Char c = decode(text_, start);
      if (is_word(c.cp)) break;
      start += c.len;
    }
    if (start >= n) return std::nullopt;  // position stays unchanged

    // 2. Extend over word characters, noting uppercase ones.
    uint8_t ascii_and = 0xFF;
    bool non_ascii_upper = false;
    std::size_t end = start;
    std::size_t separator_len = 0;
    while (end < n) {
      const auto b = static_cast<uint8_t>(text_[end]);
      if (b < 0x80) {
        if (!is_ascii_word(b)) {
          separator_len = 1;
          break;
        }
        ascii_and &= b;
        ++end;
        continue;
      }
      Char c = decode(text_, end);
      if (!is_word(c.cp)) {
        separator_len = c.len;
        break;
      }
      if (!non_ascii_upper && is_upper(c.cp)) non_ascii_upper = true;
      end += c.len;
    }

    // 3. The separator that ended the word is consumed with it.
    pos = end + separator_len;
    position_ = pos;

    // 4. Too long: dropped whole.
    if (end - start > max_token_length_) continue;

    // 5. The token.
    const std::string_view word = text_.substr(start, end - start);
    const bool has_upper = (ascii_and & 0x20) == 0 || non_ascii_upper;
    if (has_upper) return Token{to_lower(word), start, end};
    return Token{word, start, end};
  }
}

}  // namespace v1::nlp::tokenizers::word
