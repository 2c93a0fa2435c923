#include "v1/common/config/oauth_text.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace v1::common::config {

std::string random_secret_text() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::uint32_t kZone = 4160749568u;  // 62 << 26: below it, >> 26 is uniform over 62
  std::string out;
  out.reserve(64);
  std::array<std::uint32_t, 16> words{};
  std::size_t next = words.size();
  while (out.size() < 64) {
    if (next == words.size()) {
      // The OS-seeded generator of the process; a failure here leaves no safe secret.
      if (RAND_bytes(reinterpret_cast<unsigned char*>(words.data()), int(sizeof(words))) != 1) std::abort();
      next = 0;
    }
    std::uint32_t w = words[next++];
    if (w < kZone) out.push_back(kAlphabet[w >> 26]);
  }
  return out;
}

std::string oauth_meta_tag(std::string_view name, std::string_view value) {
  std::string out = "<meta name=\"";
  out.append(name);
  out.append("\" content=\"");
  for (char c : value) {
    switch (c) {
      case '"': out.append("&quot;"); break;
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace v1::common::config
