#include "generic/trc/leaf_text.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <openssl/evp.h>

namespace generic::trc {

std::string float_text(double value, std::optional<int> precision) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Large enough for any fixed form of a double (309 integer digits) plus a
  // requested precision of up to 1000 digits, which is capped.
  const int digits = precision ? std::min(*precision, 1000) : 0;
  std::string buf(400 + static_cast<size_t>(std::max(digits, 0)), '\0');
  auto r = precision ? std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                                     std::max(digits, 0))
                     : std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  buf.resize(static_cast<size_t>(r.ptr - buf.data()));
  return buf;
}

std::string base64_text(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string ipv4_text(const std::array<uint8_t, 4>& a) {
  return fmt::format("{}.{}.{}.{}", a[0], a[1], a[2], a[3]);
}

std::string ipv6_text(const std::array<uint8_t, 16>& a) {
  uint16_t g[8];
  for (int i = 0; i < 8; ++i) g[i] = static_cast<uint16_t>(a[2 * i] << 8 | a[2 * i + 1]);
  if (g[0] == 0 && g[1] == 0 && g[2] == 0 && g[3] == 0 && g[4] == 0 && g[5] == 0xFFFF) {
    return fmt::format("::ffff:{}.{}.{}.{}", a[12], a[13], a[14], a[15]);
  }
  int best = -1, best_len = 0;
  for (int i = 0; i < 8;) {
    if (g[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && g[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  if (best_len < 2) best = -1;
  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      out += "::";
      i += best_len - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    out += fmt::format("{:x}", g[i]);
  }
  return out;
}

}  // namespace generic::trc
