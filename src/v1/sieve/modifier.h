// The modifiers of `set` and `extracttext`, and their order of application.
#pragma once

#include <cstdint>
#include <vector>

#include "v1/sieve/value.h"

namespace v1::sieve {

enum class ModifierKind : std::uint8_t {
  Lower = 0, Upper, LowerFirst, UpperFirst, QuoteWildcard, QuoteRegex, EncodeUrl, Length, Replace,
};

struct Modifier {
  ModifierKind kind = ModifierKind::Lower;
  std::vector<Value> replace;  // Replace: its from and to values
};

// Stable sort by descending weight: :lower, then :upper and :replace as
// written, :lowerfirst, :upperfirst, :quoteregex, :quotewildcard,
// :encodeurl, :length.
void sort_modifiers(std::vector<Modifier>& modifiers);

}  // namespace v1::sieve
