#include "v1/quillet/icalendar_compare.h"

#include <optional>

#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"

namespace v1::quillet {
namespace {

std::optional<ICalendar> first_icalendar(std::string_view text) {
  Parser parser(text);
  Entry entry = parser.entry();
  if (auto* calendar = std::get_if<ICalendar>(&entry.value)) return std::move(*calendar);
  return std::nullopt;
}

}  // namespace

// The model's equality is the field-by-field comparison: lists in order,
// partial date-times field by field without zone conversion, floating-point
// values numerically (not-a-number equals nothing).
bool icalendar_texts_equal(std::string_view a, std::string_view b) {
  auto first = first_icalendar(a);
  if (first) {
    auto second = first_icalendar(b);
    if (second) return *first == *second;
  }
  return a == b;
}

}  // namespace v1::quillet
