#include "model/global_cursor.h"

#include "platform/codec/cursor.h"
#include "platform/codec/fixed.h"

namespace model {

std::expected<GlobalCursor, Error> GlobalCursor::decode(std::optional<std::span<const uint8_t>> bytes) {
  if (!bytes) return GlobalCursor{};
  auto invalid = [] { return std::unexpected(Error::fatal("invalid global cursor")); };
  platform::codec::Cursor in(*bytes);
  GlobalCursor out;
  if (bytes->size() == 9) {
    out.stage = *in.read_u8();
    uint64_t position = *in.read_fixed_be<uint64_t>();
    if (out.stage > 1) return invalid();
    (out.stage == 0 ? out.first : out.second) = position;
    return out;
  }
  if (bytes->size() == 18) {
    out.stage = *in.read_u8();
    uint8_t flags = *in.read_u8();
    uint64_t first = *in.read_fixed_be<uint64_t>();
    uint64_t second = *in.read_fixed_be<uint64_t>();
    if (out.stage > 1 || flags > 3) return invalid();
    if (flags & 1) out.first = first;
    if (flags & 2) out.second = second;
    return out;
  }
  return invalid();
}

std::vector<uint8_t> GlobalCursor::encode() const {
  std::vector<uint8_t> out;
  out.reserve(18);
  out.push_back(stage);
  out.push_back(static_cast<uint8_t>((first ? 1 : 0) | (second ? 2 : 0)));
  platform::codec::put_u64_be(out, first.value_or(0));
  platform::codec::put_u64_be(out, second.value_or(0));
  return out;
}

}  // namespace model
