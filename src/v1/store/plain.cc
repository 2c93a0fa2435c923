#include "v1/store/plain.h"

#include "platform/text/utf8.h"

namespace v1::store::plain {
namespace {

std::optional<std::string> read_bytes_as_text(platform::codec::Cursor& cursor, uint64_t len) {
  if (len > cursor.remaining()) return std::nullopt;
  const auto bytes = cursor.rest().first(static_cast<std::size_t>(len));
  if (!platform::text::is_valid_utf8(bytes)) return std::nullopt;
  cursor.read_bytes(bytes.size());
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<uint64_t> read_leb128(platform::codec::Cursor& cursor) {
  const auto rest = cursor.rest();
  for (std::size_t i = 0; i < rest.size() && i < 10; ++i) {
    if ((rest[i] & 0x80) != 0) continue;
    if (i == 9 && rest[i] > 1) return std::nullopt;
    return cursor.read_leb128_u64();
  }
  return std::nullopt;
}

std::optional<std::string> read_text(platform::codec::Cursor& cursor) {
  auto len = read_leb128(cursor);
  if (!len) return std::nullopt;
  return read_bytes_as_text(cursor, *len);
}

std::optional<std::optional<std::string>> read_optional_text(platform::codec::Cursor& cursor) {
  auto m = read_leb128(cursor);
  if (!m) return std::nullopt;
  if (*m == 0) return std::optional<std::string>();
  auto text = read_bytes_as_text(cursor, *m - 1);
  if (!text) return std::nullopt;
  return std::optional<std::string>(std::move(*text));
}

std::optional<std::string> read_optional_text_or(platform::codec::Cursor& cursor, std::string_view fallback) {
  auto text = read_optional_text(cursor);
  if (!text) return std::nullopt;
  return text->value_or(std::string(fallback));
}

}  // namespace v1::store::plain
