// Parser::entry: finds the next BEGIN line and hands the object to the vCard
// or the iCalendar reader. Other lines come back one by one as InvalidLine;
// blank lines are passed over.
#include "v1/quillet/entry.h"

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace v1::quillet {
namespace {

using platform::text::equal_ignoring_ascii_case;

bool is_begin(std::string_view b) {
  if (b.size() == 8 && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  return b.size() == 5 && equal_ignoring_ascii_case(b, "BEGIN");
}

// The bad line as written, from `first` through `last` (inclusive).
Entry invalid_line(std::string_view input, uint64_t first, uint64_t last) {
  if (last < first || last >= input.size()) return Entry{InvalidLine{}};
  return Entry{InvalidLine{platform::text::lossy_utf8(input.substr(first, last - first + 1))}};
}

// Skips the rest of a bad line, folded lines included. The InvalidLine text
// runs from the line's first token through the stop character of the last
// token read, or through the last non-empty token ending the line.
Entry skip_bad_line(Parser& parser, uint64_t first) {
  uint64_t last = parser.position() - 1;
  parser.stop_set = stop_sets::kWholeLine;
  while (auto t = parser.token()) {
    if (t->stop == TokenStop::LineEnd) {
      if (!t->empty()) last = t->end;
      break;
    }
    last = parser.position() - 1;
  }
  return invalid_line(parser.input(), first, last);
}

}  // namespace

Entry Parser::entry() {
  for (;;) {
    stop_set = stop_sets::kNames;
    auto t = token();
    if (!t) return Entry{Eof{}};
    if (is_begin(t->text())) {
      if (t->stop == TokenStop::LineEnd) return invalid_line(input(), t->start, t->end);
      if (t->stop != TokenStop::Colon) return skip_bad_line(*this, t->start);
    } else {
      if (t->stop == TokenStop::LineEnd) {
        if (t->empty()) continue;
        return invalid_line(input(), t->start, t->end);
      }
      return skip_bad_line(*this, t->start);
    }
    auto name = token();
    if (!name) return Entry{Eof{}};
    if (name->stop != TokenStop::LineEnd) return skip_bad_line(*this, t->start);
    const std::string_view n = name->text();
    if (equal_ignoring_ascii_case(n, "VCARD")) return vcard();
    auto type = ICalendarComponentType::find(n);
    if (type && type->id == ICalendarComponentType::kVstatus) type.reset();
    return icalendar(type ? ICalendarComponentType(*type)
                          : ICalendarComponentType(ICalendarComponentType::named(std::move(*name).into_text())));
  }
}

}  // namespace v1::quillet
