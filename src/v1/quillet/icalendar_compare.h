// Whether two iCalendar texts describe the same calendar object: their first
// objects compared field by field and in stored order when both texts begin
// with one, else the texts byte for byte.
#pragma once

#include <string_view>

namespace v1::quillet {

bool icalendar_texts_equal(std::string_view a, std::string_view b);

}  // namespace v1::quillet
