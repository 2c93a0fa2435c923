#include "platform/text/white_space.h"

#include <cstdint>

#include "platform/text/utf8.h"

namespace platform::text {
namespace {

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Whether the well-formed character of `len` bytes at text[pos] is white space.
bool white_space_at(std::string_view text, std::size_t pos, std::size_t len) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  std::uint32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
  return is_white_space(cp);
}

// Length of the white-space character at the front of `text`, or 0.
std::size_t leading(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t len = utf8_char_length(text, 0);
  return len > 0 && white_space_at(text, 0, len) ? len : 0;
}

// Length of the white-space character at the end of `text`, or 0.
std::size_t trailing(std::string_view text) {
  for (std::size_t len = 1; len <= 4 && len <= text.size(); ++len) {
    const std::size_t pos = text.size() - len;
    if (utf8_char_length(text, pos) == len) return white_space_at(text, pos, len) ? len : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (const std::size_t n = leading(text)) text.remove_prefix(n);
  while (const std::size_t n = trailing(text)) text.remove_suffix(n);
  return text;
}

}  // namespace platform::text
