// Bytes from hex text for test vectors: pairs of hex digits, anything else
// (spaces, line breaks) skipped, so a vector can be written as in a dump:
// hex("FF 00 1a").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tw::testing {

inline std::vector<uint8_t> hex(std::string_view s) {
  std::vector<uint8_t> out;
  int hi = -1;
  for (char c : s) {
    const int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                           : -1;
    if (d < 0) continue;
    if (hi < 0) {
      hi = d;
    } else {
      out.push_back(static_cast<uint8_t>(hi * 16 + d));
      hi = -1;
    }
  }
  return out;
}

}  // namespace tw::testing
