// UTF-8 well-formedness and lossy decoding, the one implementation every layer
// uses. Well-formed means no overlong forms, no surrogates (U+D800..U+DFFF)
// and nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::text {

// The replacement character U+FFFD in UTF-8 (EF BF BD).
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length (1 to 4) of the well-formed character that starts at `text[pos]`, or
// 0 when the bytes there are not one (a stray continuation byte, a lead byte
// that cannot start a character, or a sequence that breaks off).
// REQUIRES: pos < text.size().
std::size_t utf8_char_length(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);
bool is_valid_utf8(std::span<const std::uint8_t> bytes);

// Appends `text` to `out` with each ill-formed sequence replaced by U+FFFD,
// one replacement per maximal subpart (the longest prefix of a well-formed
// sequence, or else a single byte), as the Unicode standard recommends:
// E1 80 41 gives U+FFFD "A"; ED A0 80 (a surrogate) gives three U+FFFD.
void append_lossy_utf8(std::string& out, std::string_view text);

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF; the caller
// keeps surrogates out).
void append_utf8(std::string& out, char32_t c);
std::string lossy_utf8(std::string_view text);

}  // namespace platform::text
