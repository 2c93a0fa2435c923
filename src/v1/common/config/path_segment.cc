#include "v1/common/config/path_segment.h"

namespace v1::common::config {
namespace {

bool passes(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c == 0x21 || c == 0x24 || (c >= 0x26 && c <= 0x2E) || c == 0x3A || c == 0x3B || c == 0x3D || c == 0x40 ||
         c == 0x5F || c == 0x7E;
}

}  // namespace

std::variant<std::string_view, std::string> encode_path_segment(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && passes(static_cast<unsigned char>(text[first]))) ++first;
  if (first == text.size()) return text;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 8);
  out.append(text.substr(0, first));
  for (std::size_t i = first; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (passes(c)) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace v1::common::config
