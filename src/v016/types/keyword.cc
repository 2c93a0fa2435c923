#include "v016/types/keyword.h"

#include "platform/codec/fixed.h"

namespace v016::types {

std::optional<Keyword> Keyword::from_archived(std::span<const uint8_t> payload, std::size_t item) {
  using platform::codec::decode_fixed_le;
  if (item >= payload.size()) return std::nullopt;
  const uint8_t tag = payload[item];
  if (tag > kLastKnown) return std::nullopt;
  if (tag != kOther) return known(tag);
  if (payload.size() - item < 12) return std::nullopt;
  const int64_t start = static_cast<int64_t>(item) + 4 + decode_fixed_le<int32_t>(payload.data() + item + 4);
  const uint64_t length = decode_fixed_le<uint32_t>(payload.data() + item + 8);
  if (start < 0 || static_cast<uint64_t>(start) > payload.size() || payload.size() - start < length) {
    return std::nullopt;
  }
  const char* text = reinterpret_cast<const char*>(payload.data() + start);
  return other(std::string(text, static_cast<std::size_t>(length)));
}

}  // namespace v016::types
