// HashedText: the fixed 16-byte form of a text that version 0.16 threading
// keys and message-id references use; compared as 16 bytes.
//
//   byte 0     the length in bytes, capped at 255
//   n <= 15    bytes 1..15: the text, then zero bytes
//   n > 15     bytes 1..8: XXH3-64 (seed 0) big-endian;
//              bytes 9..15: the upper 7 bytes of FarmHash Hash64 (na) big-endian
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace v016::email::message::index {

using HashedText = std::array<uint8_t, 16>;

HashedText hashed_text(std::string_view text);

// The preview of a text: CR bytes removed; kept whole up to 256 bytes, else
// cut after the last whole UTF-8 character within 253 bytes, with "...".
std::string make_preview(std::string_view text);

}  // namespace v016::email::message::index
