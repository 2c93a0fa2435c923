#include "v016/email/message/index/hashed_text.h"

#include <algorithm>

#include "platform/hash/farmhash.h"
#include "platform/hash/xxh3.h"

namespace v016::email::message::index {

HashedText hashed_text(std::string_view text) {
  HashedText out{};
  out[0] = static_cast<uint8_t>(std::min<std::size_t>(text.size(), 255));
  if (text.size() <= 15) {
    std::copy(text.begin(), text.end(), out.begin() + 1);
    return out;
  }
  const auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const uint64_t xxh = platform::hash::xxh3_64(bytes);
  // FarmHash's fingerprint is its na-variant Hash64.
  const uint64_t farm = platform::hash::farmhash_fingerprint64(bytes);
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<uint8_t>(xxh >> (56 - 8 * i));
  for (int i = 0; i < 7; ++i) out[9 + i] = static_cast<uint8_t>(farm >> (56 - 8 * i));
  return out;
}

std::string make_preview(std::string_view text) {
  std::string out;
  out.reserve(std::min<std::size_t>(text.size(), 257));
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  if (out.size() <= 256) return out;
  std::size_t end = 253;
  // Back up over continuation bytes to the start of the character that
  // would be cut.
  while (end > 0 && (static_cast<uint8_t>(out[end]) & 0xC0) == 0x80) --end;
  out.resize(end);
  out += "...";
  return out;
}

}  // namespace v016::email::message::index
