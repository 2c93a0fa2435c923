// Parser::entry: objects, junk lines, byte order marks, blank lines and the
// end of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

// A short description of each entry until Eof: "vcard:N" (entries),
// "ical:TYPE" (root), "invalid:TEXT", "eof".
std::vector<std::string> describe_all(std::string_view text) {
  Parser p(text);
  std::vector<std::string> out;
  for (int guard = 0; guard < 20; ++guard) {
    Entry e = p.entry();
    if (auto* c = std::get_if<VCard>(&e.value)) {
      out.push_back("vcard:" + std::to_string(c->entries.size()));
    } else if (auto* i = std::get_if<ICalendar>(&e.value)) {
      const auto& root = i->components.front().component_type;
      out.push_back(std::string("ical:") + (root.is_other() ? "other:" : "") + std::string(root.as_str()));
    } else if (auto* l = std::get_if<InvalidLine>(&e.value)) {
      out.push_back("invalid:" + l->text);
    } else if (std::holds_alternative<Eof>(e.value)) {
      out.push_back("eof");
      return out;
    } else {
      out.push_back("other");
    }
  }
  return out;
}

using Words = std::vector<std::string>;

TEST(V1Entry, Table) {
  struct Case {
    std::string text;
    Words want;
  } cases[] = {
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:John Doe\r\nEND:VCARD\r\n", {"vcard:2", "eof"}},
      {"\xEF\xBB\xBF" "begin:vcard\r\nFN:x\r\nend:vcard\r\n", {"vcard:1", "eof"}},
      {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
       {"ical:VCALENDAR", "ical:VCALENDAR", "eof"}},
      {"junk\r\nmore junk\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
       {"invalid:junk", "invalid:more junk", "ical:VCALENDAR", "eof"}},
      {"X;\r\n", {"invalid:X;", "eof"}},
      {"X;a\\\r\n b;c\r\n", {"invalid:X;a\\\r\n b;c", "eof"}},
      {"BEGIN;X=y:VCARD\r\nFN:x\r\nEND:VCARD\r\n",
       {"invalid:BEGIN;X=y:VCARD", "invalid:FN:x", "invalid:END:VCARD", "eof"}},
      {"BEGIN:VCARD;x\r\n", {"invalid:BEGIN:VCARD;x", "eof"}},
      {"BEGIN\r\n", {"invalid:BEGIN", "eof"}},
      {"BEGIN:\r\nEND:\r\n", {"ical:other:", "eof"}},
      {"BEGIN:VSTATUS\r\nEND:VSTATUS\r\nBEGIN:FOO\r\nEND:FOO\r\n", {"ical:other:VSTATUS", "ical:other:FOO", "eof"}},
      {"BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n", {"ical:VEVENT", "eof"}},
      {"BEGIN:", {"eof"}},
      {"\r\n  \r\n\r\nBEGIN:VCARD\r\nEND:VCARD\r\n\r\n", {"vcard:0", "eof"}},
      {"  BEGIN : VCARD\r\nEND:VCARD\r\n", {"vcard:0", "eof"}},
      {"", {"eof"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_all(c.text), c.want) << c.text;
}

TEST(V1Entry, EofRepeats) {
  Parser p("BEGIN:VCARD\r\nEND:VCARD\r\n");
  EXPECT_TRUE(std::holds_alternative<VCard>(p.entry().value));
  EXPECT_EQ(p.entry(), Entry{Eof{}});
  EXPECT_EQ(p.entry(), Entry{Eof{}});
}

}  // namespace
}  // namespace v1::quillet
