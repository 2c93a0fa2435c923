// The calendar and card texts of groupware objects as verification compares
// them: parsed with the version 1 library, so that two stores that write
// the same data differently (line folding, a card's version) agree.
#pragma once

#include <string_view>

#include "v1/quillet/icalendar_compare.h"

namespace migrate::orchestrator::verify {

// Equal texts, or both parse as iCalendar data with equal component trees.
using v1::quillet::icalendar_texts_equal;

// Both parse as cards with the same entries; otherwise the source card
// written again in its own vCard version ("4.0" when it names none) and
// parsed again has the target's entries. When either text is no card, the
// texts are compared byte for byte.
bool vcard_texts_equal(std::string_view source, std::string_view target);

}  // namespace migrate::orchestrator::verify
