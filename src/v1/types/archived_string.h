// The 8-byte string field of the store's zero-copy archives.
//
//   string := bytes{n} 0xFF{8-n}                                   n <= 8
//           | len:u32le (n & 0x3F | 0x80 | (n >> 6) << 8) offset:i32le
//                                                                   n > 8
// The offset counts from the field's own first byte to the text bytes, which
// the writer of the archive places elsewhere. An inline string never starts
// with a byte 0x80 to 0xBF (no UTF-8 text does), so that range marks the
// out-of-line form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace v1::types {

inline constexpr std::size_t kArchivedStringSize = 8;
// Texts of this length and longer do not fit the out-of-line length field.
inline constexpr uint64_t kMaxArchivedString = uint64_t{1} << 30;

// Appends the bytes of `text` when they do not fit its field (longer than
// 8 bytes) and gives the place they start at (the current end when nothing
// is appended), for the later put_archived_string of its field. Fails for
// a text of kMaxArchivedString bytes or more.
std::expected<std::size_t, std::string> lay_archived_string(std::vector<uint8_t>& out, std::string_view text);

// Appends the field of `text`, which stands at `field_pos` of the archive; a
// text longer than 8 bytes is at `text_pos`. Fails when the offset does not
// fit in 32 signed bits.
std::expected<void, std::string> put_archived_string(std::vector<uint8_t>& out, std::string_view text,
                                                     std::size_t field_pos, std::size_t text_pos);

// The (start, length) of the text of the field at `field_pos`, or nothing
// when the field or its bytes lie outside `buffer`.
std::optional<std::pair<std::size_t, std::size_t>> read_archived_string(std::span<const uint8_t> buffer,
                                                                        std::size_t field_pos);

}  // namespace v1::types
