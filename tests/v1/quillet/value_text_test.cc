// Value and parameter texts, TZID, UID and entry lookups, entry identifiers,
// duration texts and the copying of VTIMEZONE components.
#include <gtest/gtest.h>

#include "v1/quillet/entry.h"
#include "v1/quillet/value_text.h"

namespace v1::quillet {
namespace {

// The one entry of a VEVENT holding `line`.
ICalendarEntry parsed_entry_of(std::string_view line) {
  const std::string text = "BEGIN:VEVENT\r\n" + std::string(line) + "\r\nEND:VEVENT\r\n";
  Parser p(text);
  Entry e = p.entry();
  auto* cal = std::get_if<ICalendar>(&e.value);
  if (cal == nullptr || cal->components[0].entries.size() != 1) {
    ADD_FAILURE() << "not one entry: " << line;
    return {};
  }
  return cal->components[0].entries[0];
}

std::string value_text_of(std::string_view line) {
  const auto entry = parsed_entry_of(line);
  if (entry.values.empty()) return "<no value>";
  const auto text = value_text(entry.values.front());
  return text ? std::string(*text) : "<none>";
}

std::string parameter_text_of(std::string_view line) {
  const auto entry = parsed_entry_of(line);
  if (entry.params.empty()) return "<no parameter>";
  const auto text = parameter_text(entry.params.front().value);
  return text ? std::string(*text) : "<none>";
}

TEST(V1ValueText, ValuesAndParameters) {
  struct Case {
    std::string_view line;
    std::string_view text;
  } values[] = {
      {"STATUS:CANCELLED", "CANCELLED"},
      {"STATUS:whatever", "whatever"},
      {"TRANSP:transparent", "TRANSPARENT"},
      {"DTSTART:20240101T100000Z", "<none>"},
      {"ATTACH:data:image/png;base64,YWJj", "image/png"},
      {"ATTACH:data:;base64,YWJj", "<none>"},
      {"ATTACH;ENCODING=BASE64;VALUE=BINARY:YWJj", "<none>"},
      {"URL:https://example.com/x", "https://example.com/x"},
  };
  for (const auto& c : values) EXPECT_EQ(value_text_of(c.line), c.text) << c.line;
  Case params[] = {
      {"ATTENDEE;RSVP=TRUE:mailto:a@example.com", "TRUE"},
      {"TRIGGER;RELATED=END:PT5M", "END"},
      {"ATTENDEE;SCHEDULE-FORCE-SEND=REPLY:mailto:a@example.com", "REPLY"},
      {"ATTACH;VALUE=URI:https://example.com/", "URI"},
      {"LINK;LINKREL=working-copy-of:https://example.com/", "working-copy-of"},
  };
  for (const auto& c : params) EXPECT_EQ(parameter_text_of(c.line), c.text) << c.line;
  EXPECT_EQ(LinkRelation{0}.as_str(), "about");
  EXPECT_EQ(LinkRelation{127}.as_str(), "up");
  EXPECT_EQ(LinkRelation{128}.as_str(), "version-history");
}

TEST(V1ValueText, TzidUidAndFind) {
  ICalendarEntry entry = parsed_entry_of("DTSTART;TZID=Europe/Paris:20240101T100000");
  entry.params.insert(entry.params.begin(),
                      ICalendarParameter{ICalendarParameterName::known(ICalendarParameterName::kTzid),
                                         ICalendarParameterValue{uint64_t{5}}});
  EXPECT_EQ(entry_tzid(entry), "Europe/Paris");
  EXPECT_EQ(entry_tzid(parsed_entry_of("DTSTART:20240101T100000")), std::nullopt);

  Parser p("BEGIN:VEVENT\r\nX-THING:a\r\nUID:first\r\nUID:second\r\nEND:VEVENT\r\n");
  Entry e = p.entry();
  const auto& event = std::get<ICalendar>(e.value).components[0];
  EXPECT_EQ(component_uid(event), "first");
  const auto* x = find_entry(event, ICalendarProperty::named("X-THING"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(find_entry(event, ICalendarProperty::named("x-thing")), nullptr);
  EXPECT_EQ(find_entry(event, *ICalendarProperty::find("SUMMARY")), nullptr);
}

std::string identifier_text(const ICalendarEntry& entry) {
  const auto id = entry_identifier(entry);
  if (!id) return "<none>";
  if (const auto* s = std::get_if<std::string_view>(&*id)) return "borrowed:" + std::string(*s);
  return std::get<std::string>(*id);
}

TEST(V1ValueText, Identifiers) {
  const std::string a = identifier_text(parsed_entry_of("ATTENDEE:mailto:a@example.com"));
  const std::string empty_name = name_uuid("");
  for (const std::string& id : {a, empty_name, name_uuid("x"), name_uuid("participant-7")}) {
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '5') << id;
    EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id[23], '-');
  }
  EXPECT_EQ(a, name_uuid("mailto:a@example.com"));
  const ICalendarEntry empty_text{*ICalendarProperty::find("SUMMARY"), {}, {ICalendarValue{ICalendarText{}}}};
  EXPECT_EQ(identifier_text(empty_text), empty_name);
  EXPECT_EQ(value_text(empty_text.values[0]), "");
  EXPECT_EQ(identifier_text(parsed_entry_of("ATTENDEE;JSID=p1:mailto:a@example.com")), "borrowed:p1");
  EXPECT_EQ(identifier_text(parsed_entry_of("ATTACH:data:;base64,YWJj")), name_uuid("data:;base64,YWJj"));
  EXPECT_EQ(identifier_text(parsed_entry_of("DTSTART:20240101T100000Z")), "<none>");
  // Fixed vector: SHA-1 over the namespace bytes and "x", as computed with
  // an independent SHA-1 implementation.
  EXPECT_EQ(name_uuid("x"), "da5ca5e6-824e-5f16-9cac-6d3244f2c12c");
}

TEST(V1ValueText, DurationTexts) {
  struct Case {
    ICalendarDuration duration;
    std::string_view text;
  } cases[] = {
      {{}, "PT0S"},
      {{true, 0, 0, 0, 0, 0}, "-PT0S"},
      {{false, 0, 0, 0, 90, 0}, "PT90M"},
      {{false, 0, 1, 2, 0, 0}, "P1DT2H"},
      {{false, 2, 0, 0, 0, 0}, "P2W"},
      {{false, 1, 0, 0, 0, 1}, "P1WT1S"},
      {{false, 1, 2, 0, 0, 0}, "P1W2D"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.duration.text(), c.text);
}

TEST(V1ValueText, CopyTimezones) {
  Parser source_parser(
      "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:A\r\nBEGIN:STANDARD\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VTIMEZONE\r\nBEGIN:VTIMEZONE\r\nTZID:B\r\n"
      "BEGIN:VALARM\r\nACTION:AUDIO\r\nEND:VALARM\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n");
  Entry source_entry = source_parser.entry();
  auto source = std::get<ICalendar>(source_entry.value).components;
  // An id beyond the source is passed over.
  for (auto& c : source) {
    if (c.component_type.id == ICalendarComponentType::kVtimezone && !c.component_ids.empty()) {
      c.component_ids.push_back(1000);
      break;
    }
  }
  Parser target_parser("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  Entry target_entry = target_parser.entry();
  ICalendar target = std::get<ICalendar>(target_entry.value);
  const std::size_t before = target.components.size();
  copy_timezones(target, source);
  ASSERT_EQ(target.components.size(), before + 3);
  const auto& zone = target.components[before];
  EXPECT_EQ(zone.component_type.id, ICalendarComponentType::kVtimezone);
  EXPECT_EQ(component_uid(zone), std::nullopt);
  EXPECT_EQ(zone.component_ids, (std::vector<uint32_t>{uint32_t(before + 1), uint32_t(before + 2)}));
  EXPECT_EQ(target.components[before + 1].component_type.id, ICalendarComponentType::kStandard);
  EXPECT_EQ(target.components[before + 2].component_type.id, ICalendarComponentType::kValarm);
  EXPECT_EQ(target.components[0].component_ids[1], before);

  ICalendar no_root;
  copy_timezones(no_root, source);
  EXPECT_TRUE(no_root.components.empty());
}

}  // namespace
}  // namespace v1::quillet
