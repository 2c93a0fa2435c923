#include "migrate/commands/text_columns.h"

namespace migrate::commands {
namespace {

// UTF-8 characters: every byte that does not continue a sequence.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

void append_left(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  const std::size_t chars = char_count(text);
  if (chars < width) out.append(width - chars, ' ');
}

}  // namespace migrate::commands
