// Parser::entry: finds the next BEGIN line and hands the object to the vCard
// or the iCalendar reader. Lines before it are reported one by one as
// InvalidLine; blank lines are passed over.
#include "v016/quillet/entry.h"

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace v016::quillet {
namespace {

bool is_begin(std::string_view b) {
  if (b.size() == 8 && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  return b.size() == 5 && platform::text::equal_ignoring_ascii_case(b, "BEGIN");
}

// The raw input from `start` through `end` as strict UTF-8; empty when the
// range lies outside the input or is not UTF-8.
std::string raw_range(std::string_view input, uint64_t start, uint64_t end) {
  if (end >= input.size() || start > end) return {};
  const std::string_view range = input.substr(start, end - start + 1);
  if (!platform::text::is_valid_utf8(range)) return {};
  return std::string(range);
}

// Skips the rest of the line with every switch off; the InvalidLine text
// runs from the first token's start through the last token's end.
Entry skip_bad_line(Parser& parser, uint64_t from) {
  parser.all_switches_off();
  uint64_t last = from;
  while (auto t = parser.token()) {
    if (!t->empty()) last = t->end;
    if (t->stop == TokenStop::LineEnd) break;
  }
  return Entry{InvalidLine{raw_range(parser.input(), from, last)}};
}

}  // namespace

Entry Parser::entry() {
  for (;;) {
    set_switches(true, true, true, true, false, false, false, true, true, false);
    auto t = token();
    if (!t) return Entry{Eof{}};
    if (is_begin(t->bytes())) {
      if (t->stop == TokenStop::LineEnd) return Entry{InvalidLine{raw_range(input(), t->start, t->end)}};
      if (t->stop != TokenStop::Colon) return skip_bad_line(*this, t->start);
    } else {
      if (t->stop == TokenStop::LineEnd) {
        if (t->empty()) continue;
        return Entry{InvalidLine{raw_range(input(), t->start, t->end)}};
      }
      return skip_bad_line(*this, t->start);
    }
    auto name = token();
    if (!name) return Entry{Eof{}};
    if (name->stop != TokenStop::LineEnd) return skip_bad_line(*this, t->start);
    const std::string_view n = name->bytes();
    if (platform::text::equal_ignoring_ascii_case(n, "VCARD")) return parse_vcard(*this);
    auto type = ICalendarComponentType::parse(n);
    if (type && type->id == ICalendarComponentType::VStatus) type.reset();
    return parse_icalendar(*this, type ? *type : ICalendarComponentType::free_form(std::move(*name).into_text()));
  }
}

}  // namespace v016::quillet
