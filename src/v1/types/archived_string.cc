#include "v1/types/archived_string.h"

#include "platform/codec/fixed.h"

namespace v1::types {

std::expected<std::size_t, std::string> lay_archived_string(std::vector<uint8_t>& out, std::string_view text) {
  if (text.size() >= kMaxArchivedString) return std::unexpected(std::string("text too long to archive"));
  const std::size_t at = out.size();
  if (text.size() > kArchivedStringSize) out.insert(out.end(), text.begin(), text.end());
  return at;
}

std::expected<void, std::string> put_archived_string(std::vector<uint8_t>& out, std::string_view text,
                                                     std::size_t field_pos, std::size_t text_pos) {
  const std::size_t n = text.size();
  if (n <= kArchivedStringSize) {
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), kArchivedStringSize - n, 0xFF);
    return {};
  }
  const int64_t rel = static_cast<int64_t>(text_pos) - static_cast<int64_t>(field_pos);
  if (rel < INT32_MIN || rel > INT32_MAX || (n >> 6) > 0xFFFFFF)
    return std::unexpected(std::string("archive offset out of range"));
  platform::codec::put_u32_le(out, static_cast<uint32_t>((n & 0x3F) | 0x80 | ((n >> 6) << 8)));
  platform::codec::put_u32_le(out, static_cast<uint32_t>(static_cast<int32_t>(rel)));
  return {};
}

std::optional<std::pair<std::size_t, std::size_t>> read_archived_string(std::span<const uint8_t> buf,
                                                                        std::size_t pos) {
  if (pos > buf.size() || buf.size() - pos < kArchivedStringSize) return std::nullopt;
  if ((buf[pos] & 0xC0) != 0x80) {
    std::size_t n = 0;
    while (n < kArchivedStringSize && buf[pos + n] != 0xFF) ++n;
    return std::pair{pos, n};
  }
  const uint32_t word = platform::codec::decode_fixed_le<uint32_t>(buf.data() + pos);
  const std::size_t n = (word & 0x3F) | (static_cast<std::size_t>(word >> 8) << 6);
  const auto rel = static_cast<int32_t>(platform::codec::decode_fixed_le<uint32_t>(buf.data() + pos + 4));
  const int64_t start = static_cast<int64_t>(pos) + rel;
  if (start < 0 || static_cast<uint64_t>(start) > buf.size() || n > buf.size() - static_cast<std::size_t>(start))
    return std::nullopt;
  return std::pair{static_cast<std::size_t>(start), n};
}

}  // namespace v1::types
