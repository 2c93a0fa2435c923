// Name tables whose variants both library versions number alike: the
// iCalendar property names, the vCard property names, and the CLASS and
// TRANSP words; the boolean reader. Words match ignoring ASCII case, by
// whole length only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace generic::calendar {

inline constexpr std::size_t kICalendarPropertyCount = 79;
// Variant 2 (a free-form name) has no text of its own: its entry is empty.
extern const std::string_view kICalendarPropertyNames[kICalendarPropertyCount];
inline constexpr uint8_t kICalendarPropertyOther = 2;

inline constexpr std::size_t kVCardPropertyCount = 53;
// Variant 0 (a free-form name) has an empty entry.
extern const std::string_view kVCardPropertyNames[kVCardPropertyCount];

// The position of `word` among `words` (ASCII case ignored, whole word);
// empty entries never match.
std::optional<uint8_t> find_word(std::span<const std::string_view> words, std::string_view word);

// "TRUE" or "FALSE" in any case; anything else (blanks included) is none.
std::optional<bool> parse_boolean(std::string_view text);

// CLASS: PUBLIC 0, PRIVATE 1, CONFIDENTIAL 2.
inline constexpr std::string_view kClassificationWords[] = {"PUBLIC", "PRIVATE", "CONFIDENTIAL"};
// TRANSP: OPAQUE 0, TRANSPARENT 1.
inline constexpr std::string_view kTransparencyWords[] = {"OPAQUE", "TRANSPARENT"};

inline std::optional<uint8_t> parse_classification(std::string_view w) { return find_word(kClassificationWords, w); }
inline std::optional<uint8_t> parse_transparency(std::string_view w) { return find_word(kTransparencyWords, w); }

}  // namespace generic::calendar
