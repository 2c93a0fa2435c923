#include "v016/registry/index_key.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include "platform/codec/fixed.h"

namespace v016::registry {

std::string IndexValue::to_bytes() const {
  struct Visit {
    std::string operator()(const Text& t) const { return t.text; }
    std::string operator()(const Bytes& b) const { return b.bytes; }
    std::string operator()(std::uint64_t v) const {
      std::vector<std::uint8_t> out;
      platform::codec::put_u64_be(out, v);
      return std::string(out.begin(), out.end());
    }
    std::string operator()(std::uint16_t v) const {
      std::vector<std::uint8_t> out;
      platform::codec::put_u16_be(out, v);
      return std::string(out.begin(), out.end());
    }
    std::string operator()(const Absent&) const { return {}; }
  };
  return std::visit(Visit{}, value);
}

namespace {

bool is_word_char(UChar32 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void add_word(IndexKeys& keys, Property property, std::string_view word) {
  if (word.size() < 2) return;
  bool lower = true;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(word.size());) {
    UChar32 c;
    U8_NEXT(word.data(), i, static_cast<std::int32_t>(word.size()), c);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) && !u_hasBinaryProperty(c, UCHAR_LOWERCASE)) lower = false;
  }
  std::string text(word);
  if (!lower) {
    text.clear();
    icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<std::int32_t>(word.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(text);
  }
  keys.insert(IndexKey::index(property, IndexValue::text(std::move(text))));
}

}  // namespace

void index_text_words(IndexKeys& keys, Property property, std::string_view text) {
  std::int32_t start = -1;
  const auto n = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t at = i;
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c >= 0 && is_word_char(c)) {
      if (start < 0) start = at;
    } else if (start >= 0) {
      add_word(keys, property, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
      start = -1;
    }
  }
  if (start >= 0) add_word(keys, property, text.substr(static_cast<std::size_t>(start)));
}

void add_tenant_keys(IndexKeys& keys, std::uint64_t tenant) {
  keys.insert(IndexKey::reference(*ObjectType::parse("Tenant"), tenant));
  keys.insert(IndexKey::index(Property(19), IndexValue::integer(tenant)));
}

}  // namespace v016::registry
