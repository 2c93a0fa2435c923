// Script mixing and look-alike characters (Unicode Technical Standard #39):
// the mixed-script test, the confusable skeleton, and the curing of
// look-alike, decorative and styled characters.
#pragma once

#include <string>
#include <string_view>

namespace generic::unicode {

// True when `text` holds at least one character of U+0080 or above and no
// script is common to all of them. Each character counts with its
// Script_Extensions, augmented with Hanb (Han, Bopomofo), Jpan (Han,
// Hiragana, Katakana) and Kore (Han, Hangul); a Common or Inherited character
// belongs to every script. ASCII characters are skipped.
bool is_mixed_script(std::string_view text);

// The confusable skeleton: NFD, each character replaced by its prototype from
// the Unicode confusables data, NFD again. Two texts that look alike have
// equal skeletons. Ill-formed UTF-8 reads as U+FFFD.
std::string skeleton(std::string_view text);

// `text` cured of look-alike, decorative and styled characters, in lower
// case: ASCII characters are only lowered. Any other character becomes the
// first of these forms that is plain ASCII: its compatibility form folded to
// lower case (styled, full-width and enclosed letters), its confusable
// prototype in lower case (a Cyrillic "а" becomes "a"), its letters without
// their accents; a character none of them makes ASCII stays as its folded
// compatibility form. Ill-formed UTF-8 reads as U+FFFD.
std::string cure(std::string_view text);

}  // namespace generic::unicode
