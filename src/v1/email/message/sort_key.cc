#include "v1/email/message/sort_key.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "platform/hash/xxh3.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace v1::email::message {
namespace {

bool is_unicode_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
  len = platform::text::utf8_char_length(s, i);
  auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
      len = 1;
      return 0xFFFD;
  }
}

// The full upper-case mapping of one character as UTF-8 characters.
std::vector<std::string> upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return {std::string(1, static_cast<char>(c & ~0x20u))};
  if (c < 0x80) return {std::string(1, static_cast<char>(c))};
  UChar src[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
  UChar dst[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t m = u_strToUpper(dst, 8, src, n, "", &status);
  if (U_FAILURE(status)) {
    std::string one;
    platform::text::append_utf8(one, c);
    return {one};
  }
  std::vector<std::string> out;
  for (int32_t i = 0; i < m;) {
    UChar32 cp;
    U16_NEXT(dst, i, m, cp);
    platform::text::append_utf8(out.emplace_back(), static_cast<char32_t>(cp));
  }
  return out;
}

}  // namespace

void push_id_hash(std::string_view id, std::vector<IdHash>& hashes) {
  if (id.empty()) return;
  hashes.push_back(platform::hash::xxh3_128(id).canonical());
}

std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> last_header_address(
    HeaderSelector header, const mime::ParsedMessage&, const mime::Part& root_part) {
  for (auto it = root_part.headers.rbegin(); it != root_part.headers.rend(); ++it) {
    bool match = std::holds_alternative<mime::HeaderName>(header)
                     ? it->name == std::get<mime::HeaderName>(header)
                     : it->name == mime::HeaderName::Other &&
                           platform::text::equal_ignoring_ascii_case(it->raw_name, std::get<std::string_view>(header));
    if (!match) continue;
    const auto* list = std::get_if<mime::AddressList>(&it->value);
    if (!list) return std::nullopt;
    for (const auto& a : *list)
      if (!a.group_members) return std::pair{a.name, a.address};
    return std::nullopt;
  }
  return std::nullopt;
}

std::string address_sort_key(const std::optional<std::string>& name, const std::optional<std::string>& address) {
  std::string key;
  bool pending = false;
  for (const auto* part : {&name, &address}) {
    if (!*part) continue;
    const std::string_view s = **part;
    for (std::size_t i = 0; i < s.size();) {
      std::size_t len;
      char32_t c = decode(s, i, len);
      i += len;
      if (is_unicode_white(c)) {
        if (!key.empty()) pending = true;
        continue;
      }
      if (pending) {
        if (key.size() >= kSortKeyBytes) return key;
        key.push_back(' ');
        pending = false;
      }
      for (const std::string& u : upper(c)) {
        if (key.size() + u.size() > kSortKeyBytes) return key;
        key += u;
      }
    }
  }
  return key;
}

}  // namespace v1::email::message
