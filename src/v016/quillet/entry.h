// The result of Parser::entry: the next top-level object of a text, or why
// none could be read.
#pragma once

#include <string>
#include <variant>

#include "v016/quillet/icalendar.h"
#include "v016/quillet/parser.h"
#include "v016/quillet/vcard.h"

namespace v016::quillet {

// A line that cannot start an object (or, strict only, a malformed line
// inside one), with its text.
struct InvalidLine {
  std::string text;
  friend bool operator==(const InvalidLine&, const InvalidLine&) = default;
};
// Strict only: an END line named another component than the open one.
struct UnexpectedComponentEnd {
  ICalendarComponentType expected;
  ICalendarComponentType found;
  friend bool operator==(const UnexpectedComponentEnd&, const UnexpectedComponentEnd&) = default;
};
// Strict only: the input ended inside a component (its name), or a card met
// a nested BEGIN ("BEGIN").
struct UnterminatedComponent {
  std::string name;
  friend bool operator==(const UnterminatedComponent&, const UnterminatedComponent&) = default;
};
// The object would have more components than a 32-bit index numbers.
struct TooManyComponents {
  friend bool operator==(TooManyComponents, TooManyComponents) = default;
};
struct Eof {
  friend bool operator==(Eof, Eof) = default;
};

struct Entry {
  std::variant<VCard, ICalendar, InvalidLine, UnexpectedComponentEnd, UnterminatedComponent, TooManyComponents,
               Eof>
      value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The component readers Parser::entry hands over to, after the BEGIN line.
Entry parse_vcard(Parser& parser);
Entry parse_icalendar(Parser& parser, ICalendarComponentType first);

}  // namespace v016::quillet
