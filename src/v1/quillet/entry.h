// The result of Parser::entry: the next top-level object of a text, or why
// none was read.
#pragma once

#include <string>
#include <variant>

#include "v1/quillet/icalendar.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/vcard.h"

namespace v1::quillet {

// Strict only: an END line named another component than the open one.
struct UnexpectedComponentEnd {
  ICalendarComponentType expected;
  ICalendarComponentType found;
  friend bool operator==(const UnexpectedComponentEnd&, const UnexpectedComponentEnd&) = default;
};
// A line that does not open an object (strict: also a malformed line inside
// one), with its text.
struct InvalidLine {
  std::string text;
  friend bool operator==(const InvalidLine&, const InvalidLine&) = default;
};
// Strict only: the input ended inside an object (the innermost open
// component's name), or a card met a nested BEGIN ("BEGIN").
struct UnterminatedComponent {
  std::string name;
  friend bool operator==(const UnterminatedComponent&, const UnterminatedComponent&) = default;
};
// The calendar reader ran out of component numbers.
struct TooManyComponents {
  friend bool operator==(TooManyComponents, TooManyComponents) = default;
};
struct Eof {
  friend bool operator==(Eof, Eof) = default;
};

struct Entry {
  std::variant<UnexpectedComponentEnd, VCard, ICalendar, InvalidLine, UnterminatedComponent, TooManyComponents,
               Eof>
      value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace v1::quillet
