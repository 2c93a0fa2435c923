// The vCard text writer: content lines of every value and parameter kind in
// 4.0 and the older versions, folding, the card frame, the byte count, and
// cards read, written and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "v1/groupware/byte_counter.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/vcard.h"
#include "v1/quillet/writer.h"

namespace v1::quillet {
namespace {

using P = VCardParameterName;
using V = VCardVersion;

// One entry written alone, as the text of its line(s).
std::string write_vcard_line(const VCardEntry& entry, VCardVersion version, std::size_t start_length = 0) {
  std::string text;
  StringSink sink{text};
  LineBuffer buffer(sink);
  FoldedWriter w(buffer);
  if (start_length > 0) {
    EXPECT_TRUE(w.write_bytes(std::string(start_length, '#')));
  }
  EXPECT_TRUE(VCard::write_properties(entry, w, version));
  EXPECT_TRUE(buffer.flush());
  EXPECT_EQ(w.line_length(), 0u);
  return text.substr(start_length);
}

VCardEntry vcard_entry(uint8_t property, std::vector<VCardValue> values, std::vector<VCardParameter> params = {}) {
  return VCardEntry{std::nullopt, VCardProperty::known(property), std::move(params), std::move(values)};
}
VCardEntry other_entry(std::string name, std::vector<VCardValue> values, std::vector<VCardParameter> params = {}) {
  return VCardEntry{std::nullopt, VCardProperty{VCardProperty::kOther, std::move(name)}, std::move(params),
                    std::move(values)};
}
VCardValue vtext(std::string t) { return VCardValue{VCardText{std::move(t)}}; }
VCardParameter vparam(uint8_t id, VCardParameterValue v) { return VCardParameter{P::known(id), std::move(v)}; }
VCardParameter vother_param(std::string name, VCardParameterValue v) {
  return VCardParameter{P::named(std::move(name)), std::move(v)};
}

PartialDateTime pdt(std::optional<uint16_t> y, std::optional<uint8_t> mo, std::optional<uint8_t> d,
                    std::optional<uint8_t> h = {}, std::optional<uint8_t> mi = {}, std::optional<uint8_t> s = {}) {
  PartialDateTime v;
  v.year = y;
  v.month = mo;
  v.day = d;
  v.hour = h;
  v.minute = mi;
  v.second = s;
  return v;
}
PartialDateTime with_offset(PartialDateTime v, uint8_t hours, std::optional<uint8_t> minutes, bool minus) {
  v.tz_hour = hours;
  v.tz_minute = minutes;
  v.tz_minus = minus;
  return v;
}
VCardValue vdate(PartialDateTime v) { return VCardValue{v}; }

constexpr uint8_t kBday = 9;
constexpr uint8_t kFn = 5;
constexpr uint8_t kEmail = 14;

struct LineCase {
  std::string name;
  VCardEntry entry;
  VCardVersion version;
  std::string expected;
};

TEST(V1VCardWriter, ContentLines) {
  const PartialDateTime april12 = pdt(1985, 4, 12);
  const VCardParameter date_time = vparam(P::kValue, VCardValueType::DateTime);
  const LineCase cases[] = {
      {"adjacent TYPE parameters join",
       VCardEntry{"item1", VCardProperty::known(VCardProperty::kTel),
                  {vparam(P::kType, VCardType::Work), vparam(P::kType, VCardType::Voice)}, {vtext("+1 555")}},
       V::V4_0, "item1.TEL;TYPE=WORK,VOICE:+1 555\r\n"},
      {"N keeps five values before 4.0",
       vcard_entry(VCardProperty::kN, {vtext("a"), vtext("b"), vtext("c"), vtext("d"), vtext("e"), vtext("f"), vtext("g")}),
       V::V3_0, "N:a;b;c;d;e\r\n"},
      {"N keeps all values in 4.0",
       vcard_entry(VCardProperty::kN, {vtext("a"), vtext("b"), vtext("c"), vtext("d"), vtext("e"), vtext("f"), vtext("g")}),
       V::V4_0, "N:a;b;c;d;e;f;g\r\n"},
      {"ADR keeps seven values before 4.0",
       vcard_entry(VCardProperty::kAdr, {vtext("1"), vtext("2"), vtext("3"), vtext("4"), vtext("5"), vtext("6"),
                                         vtext("7"), vtext("8"), vtext("9")}),
       V::V2_1, "ADR:1;2;3;4;5;6;7\r\n"},
      {"non-ASCII text gets a character set in 2.1", vcard_entry(kFn, {vtext("J\xC3\xBCrgen")}), V::V2_1,
       "FN;CHARSET=UTF-8:J\xC3\xBCrgen\r\n"},
      {"non-ASCII text has no character set in 4.0", vcard_entry(kFn, {vtext("J\xC3\xBCrgen")}), V::V4_0,
       "FN:J\xC3\xBCrgen\r\n"},
      {"non-ASCII text of a dropped N value adds no character set",
       vcard_entry(VCardProperty::kN, {vtext("a"), vtext("b"), vtext("c"), vtext("d"), vtext("e"), vtext("\xC3\xA9")}),
       V::V3_0, "N:a;b;c;d;e\r\n"},
      {"TEXT escapes semicolons and commas", vcard_entry(VCardProperty::kNote, {vtext("a;b,c")}), V::V4_0,
       "NOTE:a\\;b\\,c\r\n"},
      {"URI leaves them", vcard_entry(VCardProperty::kNote, {vtext("a;b,c")}, {vparam(P::kValue, VCardValueType::Uri)}),
       V::V4_0, "NOTE;VALUE=URI:a;b,c\r\n"},
      {"line breaks and backslashes", vcard_entry(VCardProperty::kNote, {vtext("a\r\nb\\c")}), V::V3_0,
       "NOTE:a\\r\\nb\\\\c\r\n"},
      {"comma list escapes commas inside values", vcard_entry(VCardProperty::kCategories, {vtext("x"), vtext("y,z")}),
       V::V4_0, "CATEGORIES:x,y\\,z\r\n"},
      {"structured value with a component and empty values",
       vcard_entry(VCardProperty::kN, {vtext("Doe"), vtext("John"), VCardValue{VCardComponent{{"Q.", "R."}}}, vtext(""),
                                       vtext("")}),
       V::V4_0, "N:Doe;John;Q.,R.;;\r\n"},
      {"sex letter and text", vcard_entry(VCardProperty::kGender, {VCardValue{VCardSex::M}, vtext("he")}), V::V4_0,
       "GENDER:M;he\r\n"},
      {"kind word", vcard_entry(VCardProperty::kKind, {VCardValue{VCardKind::Org}}), V::V4_0, "KIND:ORG\r\n"},
      {"integer, boolean, floats", other_entry("X-N", {VCardValue{int64_t{-42}}, VCardValue{true}, VCardValue{1.5},
                                                       VCardValue{3.0}, VCardValue{std::nan("")},
                                                       VCardValue{-std::numeric_limits<double>::infinity()}}),
       V::V4_0, "X-N:-42;TRUE;1.5;3;NaN;-inf\r\n"},
      {"no values", vcard_entry(VCardProperty::kNote, {}, {vother_param("X-A", std::string("1"))}), V::V4_0,
       "NOTE;X-A=1:\r\n"},
      // Dates and times.
      {"date 4.0", vcard_entry(kBday, {vdate(april12)}), V::V4_0, "BDAY:19850412\r\n"},
      {"date 3.0", vcard_entry(kBday, {vdate(april12)}), V::V3_0, "BDAY:1985-04-12\r\n"},
      {"month and day 4.0", vcard_entry(kBday, {vdate(pdt({}, 4, 12))}), V::V4_0, "BDAY:--0412\r\n"},
      {"month and day 3.0", vcard_entry(kBday, {vdate(pdt({}, 4, 12))}), V::V3_0, "BDAY:--04-12\r\n"},
      {"year and month 4.0", vcard_entry(kBday, {vdate(pdt(1985, 4, {}))}), V::V4_0, "BDAY:1985-04\r\n"},
      {"year and month 3.0", vcard_entry(kBday, {vdate(pdt(1985, 4, {}))}), V::V3_0, "BDAY:1985-04\r\n"},
      {"year and month with a time 4.0", vcard_entry(kBday, {vdate(pdt(1985, 4, {}, 10))}), V::V4_0,
       "BDAY:198504T10\r\n"},
      {"day only", vcard_entry(kBday, {vdate(pdt({}, {}, 7))}), V::V4_0, "BDAY:---07\r\n"},
      {"year and day without month", vcard_entry(kBday, {vdate(pdt(1985, {}, 7))}), V::V4_0, "BDAY:\r\n"},
      {"two-digit year", vcard_entry(kBday, {vdate(pdt(99, {}, {}))}), V::V4_0, "BDAY:0099\r\n"},
      {"five-digit year", vcard_entry(kBday, {vdate(pdt(12345, {}, {}))}), V::V4_0, "BDAY:12345\r\n"},
      {"time only 4.0", vcard_entry(kBday, {vdate(pdt({}, {}, {}, 10, 22))}), V::V4_0, "BDAY:T1022\r\n"},
      {"time only 3.0", vcard_entry(kBday, {vdate(pdt({}, {}, {}, 10, 22))}), V::V3_0, "BDAY:T10:22\r\n"},
      {"minute and second 4.0", vcard_entry(kBday, {vdate(pdt({}, {}, {}, {}, 5, 6))}), V::V4_0, "BDAY:T-0506\r\n"},
      {"minute and second 3.0", vcard_entry(kBday, {vdate(pdt({}, {}, {}, {}, 5, 6))}), V::V3_0, "BDAY:T-05:06\r\n"},
      {"second only", vcard_entry(kBday, {vdate(pdt({}, {}, {}, {}, {}, 6))}), V::V3_0, "BDAY:T--06\r\n"},
      {"hour and second 4.0", vcard_entry(kBday, {vdate(pdt({}, {}, {}, 10, {}, 6))}), V::V4_0, "BDAY:T1006\r\n"},
      {"offset -05:00 4.0", vcard_entry(kBday, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 5, 0, true))}, {date_time}),
       V::V4_0, "BDAY;VALUE=DATE-TIME:20240102T030405-0500\r\n"},
      {"offset -05:00 3.0", vcard_entry(kBday, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 5, 0, true))}, {date_time}),
       V::V3_0, "BDAY;VALUE=DATE-TIME:2024-01-02T03:04:05-05:00\r\n"},
      {"zero offset", vcard_entry(kBday, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 0, 0, true))}, {date_time}),
       V::V3_0, "BDAY;VALUE=DATE-TIME:2024-01-02T03:04:05Z\r\n"},
      {"offset -00:30 4.0", vcard_entry(kBday, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 0, 30, true))}, {date_time}),
       V::V4_0, "BDAY;VALUE=DATE-TIME:20240102T030405-0030\r\n"},
      {"offset +00:30 3.0", vcard_entry(kBday, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 0, 30, false))}, {date_time}),
       V::V3_0, "BDAY;VALUE=DATE-TIME:2024-01-02T03:04:05+00:30\r\n"},
      {"DATE drops the time", vcard_entry(kBday, {vdate(pdt(2024, 1, 2, 3))}, {vparam(P::kValue, VCardValueType::Date)}),
       V::V4_0, "BDAY;VALUE=DATE:20240102\r\n"},
      {"UTC-OFFSET writes the offset only", vcard_entry(VCardProperty::kTz, {vdate(with_offset(pdt({}, {}, {}), 5, 30, false))}),
       V::V4_0, "TZ:+0530\r\n"},
      {"timestamp with zero offset 4.0", vcard_entry(VCardProperty::kRev, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 0, {}, false))}),
       V::V4_0, "REV:20240102T030405Z\r\n"},
      {"timestamp with zero offset 2.1", vcard_entry(VCardProperty::kRev, {vdate(with_offset(pdt(2024, 1, 2, 3, 4, 5), 0, {}, false))}),
       V::V2_1, "REV:20240102T030405Z\r\n"},
      {"timestamp date only 4.0", vcard_entry(VCardProperty::kRev, {vdate(pdt(2024, 1, 2))}), V::V4_0,
       "REV:20240102T000000\r\n"},
      {"timestamp date only 3.0", vcard_entry(VCardProperty::kRev, {vdate(pdt(2024, 1, 2))}), V::V3_0,
       "REV:20240102\r\n"},
      {"timestamp with negative offset", vcard_entry(VCardProperty::kRev, {vdate(with_offset(pdt(2024, 1, 2, 3), 5, 30, true))}),
       V::V3_0, "REV:20240102T030000-0530\r\n"},
      {"date-time under TEXT writes nothing", vcard_entry(VCardProperty::kNote, {vdate(april12)}), V::V4_0, "NOTE:\r\n"},
      {"second value takes the second VALUE parameter",
       other_entry("X-D", {vdate(april12), vdate(april12), vdate(april12)},
                   {vparam(P::kValue, VCardValueType::Date), vparam(P::kValue, VCardValueType::DateAndOrTime)}),
       V::V4_0, "X-D;VALUE=DATE,DATE-AND-OR-TIME:19850412;19850412;\r\n"},
      // Embedded data.
      {"data URI in 4.0", vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{"image/jpeg", "hi"})}}), V::V4_0,
       "PHOTO:data:image/jpeg;base64\\,aGk=\r\n"},
      {"data URI of no octets", vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{std::nullopt, ""})}}),
       V::V4_0, "PHOTO:data:;base64\\,\r\n"},
      {"data URI under TEXT escapes its semicolon",
       vcard_entry(VCardProperty::kNote, {VCardValue{Box<Data>(Data{"text/plain", "hi"})}}), V::V4_0,
       "NOTE:data:text/plain\\;base64\\,aGk=\r\n"},
      {"3.0 data with TYPE, MEDIATYPE left out",
       vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{"image/jpeg", "hi"})}},
                   {vparam(P::kMediatype, std::string("image/jpeg"))}),
       V::V3_0, "PHOTO;ENCODING=b;TYPE=JPEG:aGk=\r\n"},
      {"2.1 data ends with an empty line", vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{"image/jpeg", "hi"})}}),
       V::V2_1, "PHOTO;ENCODING=BASE64;TYPE=JPEG:aGk=\r\n\r\n"},
      {"own TYPE parameter suppresses the derived one",
       vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{"image/jpeg", "hi"})}}, {vparam(P::kType, std::string("x"))}),
       V::V3_0, "PHOTO;TYPE=x;ENCODING=b:aGk=\r\n"},
      {"type word that does not map back is left out",
       vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{"application/x-foo", "hi"})}}), V::V3_0,
       "PHOTO;ENCODING=b:aGk=\r\n"},
      {"no octets in 3.0", vcard_entry(VCardProperty::kPhoto, {VCardValue{Box<Data>(Data{std::nullopt, ""})}}), V::V3_0,
       "PHOTO;ENCODING=b:\r\n"},
      {"KEY of PGP keys", vcard_entry(VCardProperty::kKey, {VCardValue{Box<Data>(Data{"application/pgp-keys", "hi"})}}),
       V::V3_0, "KEY;ENCODING=b;TYPE=PGP:aGk=\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_vcard_line(c.entry, c.version), c.expected) << c.name;
}

TEST(V1VCardWriter, Parameters) {
  const LineCase cases[] = {
      {"same names join only when adjacent",
       vcard_entry(kEmail, {vtext("a")}, {vparam(P::kType, VCardType::Work), vparam(P::kType, VCardType::Voice),
                                          vparam(P::kLanguage, std::string("en")), vparam(P::kType, VCardType::Cell)}),
       V::V4_0, "EMAIL;TYPE=WORK,VOICE;LANGUAGE=en;TYPE=CELL:a\r\n"},
      {"other names join by exact text",
       vcard_entry(kEmail, {vtext("a")}, {vother_param("X-A", std::string("1")), vother_param("x-a", std::string("2")),
                                          vother_param("x-a", std::string("3"))}),
       V::V4_0, "EMAIL;X-A=1;x-a=2,3:a\r\n"},
      {"parameters without value",
       vcard_entry(kEmail, {vtext("a")}, {vother_param("X-A", VCardNull{}), vother_param("X-A", VCardNull{}),
                                          vparam(P::kPref, 1u)}),
       V::V4_0, "EMAIL;X-A,;PREF=1:a\r\n"},
      {"line break in 4.0", vcard_entry(VCardProperty::kAdr, {vtext("x")}, {vparam(P::kLabel, std::string("a\r\nb\rc\nd"))}),
       V::V4_0, "ADR;LABEL=a^nb^nc^nd:x\r\n"},
      {"line break in 3.0", vcard_entry(VCardProperty::kAdr, {vtext("x")}, {vparam(P::kLabel, std::string("a\nb"))}),
       V::V3_0, "ADR;LABEL=a\\nb:x\r\n"},
      {"quote in 4.0", vcard_entry(kEmail, {vtext("a")}, {vother_param("X-Q", std::string("a\"b"))}), V::V4_0,
       "EMAIL;X-Q=\"a^'b\":a\r\n"},
      {"quote in 3.0", vcard_entry(kEmail, {vtext("a")}, {vother_param("X-Q", std::string("a\"b^"))}), V::V3_0,
       "EMAIL;X-Q=\"a\\\"b^\":a\r\n"},
      {"caret and control characters in 4.0", vcard_entry(kEmail, {vtext("a")}, {vother_param("X-Q", std::string("a^\x01\tb"))}),
       V::V4_0, "EMAIL;X-Q=a^^\tb:a\r\n"},
      {"space forces quotes", vcard_entry(kEmail, {vtext("a")}, {vparam(P::kSortAs, std::string("a b"))}), V::V4_0,
       "EMAIL;SORT-AS=\"a b\":a\r\n"},
      {"JSPTR always quoted once",
       vcard_entry(kEmail, {vtext("a")}, {vparam(P::kJsptr, std::string("x")), vparam(P::kAltid, std::string("1")),
                                          vparam(P::kJsptr, std::string("y z"))}),
       V::V4_0, "EMAIL;JSPTR=\"x\";ALTID=1;JSPTR=\"y z\":a\r\n"},
      {"timestamps", vcard_entry(kEmail, {vtext("a")}, {vparam(P::kCreated, VCardTimestamp{0}),
                                                        vparam(P::kAltid, std::string("1")),
                                                        vparam(P::kCreated, VCardTimestamp{-1})}),
       V::V4_0, "EMAIL;CREATED=19700101T000000Z;ALTID=1;CREATED=19691231T235959Z:a\r\n"},
      {"words", vcard_entry(kEmail, {vtext("a")}, {vparam(P::kCalscale, CalendarScale::IslamicCivil),
                                                   vparam(P::kLevel, VCardLevel::Expert),
                                                   vparam(P::kPhonetic, VCardPhonetic::Piny),
                                                   vother_param("X-B", true)}),
       V::V4_0, "EMAIL;CALSCALE=ISLAMIC-CIVIL;LEVEL=EXPERT;PHONETIC=PINY;X-B=TRUE:a\r\n"},
      {"JSCOMPS and PROP-ID in 4.0",
       vcard_entry(kEmail, {vtext("a")},
                   {vparam(P::kJscomps, std::vector<VCardJsComp>{VCardJsPosition{1, 0}, VCardJsPosition{2, 3},
                                                                 VCardJsSeparator{"x;y"}, VCardJsSeparator{""}}),
                    vparam(P::kPropId, std::string("p1"))}),
       V::V4_0, "EMAIL;JSCOMPS=\"1;2,3;s,x\\;y;\";PROP-ID=p1:a\r\n"},
      {"JSCOMPS and PROP-ID left out before 4.0",
       vcard_entry(kEmail, {vtext("a")},
                   {vparam(P::kJscomps, std::vector<VCardJsComp>{VCardJsPosition{1, 0}}),
                    vparam(P::kPropId, std::string("p1"))}),
       V::V3_0, "EMAIL:a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_vcard_line(c.entry, c.version), c.expected) << c.name;
}

TEST(V1VCardWriter, Folding) {
  // 200 octets of text after "NOTE:": 70 on the first line, then 74 and 56.
  const std::string a200(200, 'a');
  EXPECT_EQ(write_vcard_line(vcard_entry(VCardProperty::kNote, {vtext(a200)}), V::V4_0),
            "NOTE:" + std::string(70, 'a') + "\r\n " + std::string(74, 'a') + "\r\n " + std::string(56, 'a') + "\r\n");
  // A name of 70 octets after a group of 10 and "." moves whole.
  VCardEntry grouped = other_entry(std::string(70, 'X'), {vtext("v")});
  grouped.group = std::string(10, 'g');
  EXPECT_EQ(write_vcard_line(grouped, V::V4_0), std::string(10, 'g') + ".\r\n " + std::string(70, 'X') + ":v\r\n");
  // A name of 80 octets is cut after 75.
  EXPECT_EQ(write_vcard_line(other_entry(std::string(80, 'Y'), {vtext("v")}), V::V4_0),
            std::string(75, 'Y') + "\r\n " + std::string(5, 'Y') + ":v\r\n");
  // A 10-octet name on a line of 70 moves whole.
  EXPECT_EQ(write_vcard_line(other_entry(std::string(10, 'Z'), {vtext("v")}), V::V4_0, 70),
            "\r\n " + std::string(10, 'Z') + ":v\r\n");
  // An escape on a line of 74 moves whole; a "," still fits.
  EXPECT_EQ(write_vcard_line(vcard_entry(VCardProperty::kNote, {vtext(std::string(69, 'b') + ";")}), V::V4_0),
            "NOTE:" + std::string(69, 'b') + "\r\n \\;\r\n");
  EXPECT_EQ(write_vcard_line(vcard_entry(VCardProperty::kCategories, {vtext(std::string(63, 'c')), vtext("d")}), V::V4_0),
            "CATEGORIES:" + std::string(63, 'c') + ",\r\n d\r\n");
  // Two-byte characters are never cut: 70 octets of room take 35 of them.
  const std::string umlauts = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "\xC3\xBC";
    return s;
  }();
  EXPECT_EQ(write_vcard_line(vcard_entry(VCardProperty::kNote, {vtext("x" + umlauts)}), V::V4_0),
            "NOTE:x" + umlauts.substr(0, 68) + "\r\n " + umlauts.substr(68) + "\r\n");
}

TEST(V1VCardWriter, CardFrame) {
  VCard empty;
  EXPECT_EQ(empty.to_text(V::V2_1).value(), "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
  VCard framed;
  framed.entries.push_back(vcard_entry(VCardProperty::kBegin, {vtext("VCARD")}));
  framed.entries.push_back(vcard_entry(VCardProperty::kVersion, {vtext("3.0")}));
  framed.entries.push_back(vcard_entry(kFn, {vtext("A")}));
  framed.entries.push_back(vcard_entry(VCardProperty::kEnd, {vtext("VCARD")}));
  const std::string text = framed.to_text(V::V4_0).value();
  EXPECT_EQ(text, "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n");
  EXPECT_EQ(framed.text_size(V::V4_0), text.size());
  EXPECT_EQ(framed.to_text(V::V2_0).value(), "BEGIN:VCARD\r\nVERSION:2.0\r\nFN:A\r\nEND:VCARD\r\n");
}

TEST(V1VCardWriter, InvalidTextFailsAndHasNoSize) {
  VCard card;
  card.entries.push_back(vcard_entry(kFn, {vtext("bad \xFF")}));
  EXPECT_EQ(card.to_text(V::V4_0).error().kind, WriteError::Kind::InvalidUtf8);
  EXPECT_EQ(card.text_size(V::V4_0), std::nullopt);
}

VCard parse_vcard_text(const std::string& text) {
  Parser p(text);
  Entry e = p.entry();
  auto* card = std::get_if<VCard>(&e.value);
  EXPECT_TRUE(card != nullptr) << text;
  return card ? *card : VCard{};
}

TEST(V1VCardWriter, ReadWriteReadGivesEqualCards) {
  const std::string photo(200, '\x07');
  const struct {
    std::string text;
    VCardVersion version;
  } cases[] = {
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:J\xC3\xBCrgen M\xC3\xBCller\r\nN:M\xC3\xBCller;J\xC3\xBCrgen;Paul,Q.;;\r\n"
       "item1.TEL;TYPE=work,voice;PREF=1:+49 30 1234\r\nEMAIL;TYPE=home:j@example.org\r\n"
       "NOTE:first line\\nsecond\\; with, commas and a long tail that needs folding more than once for sure, "
       "yes more than once\r\nBDAY:--0412\r\nREV:20240102T030405Z\r\nCATEGORIES:a,b\\,c\r\n"
       "ADR;LABEL=\"Street 1^nTown\":;;Street 1;Town;;12345;DE\r\nGENDER:F;she\r\nKIND:individual\r\n"
       "X-CUSTOM;X-P=\"a b\":value\r\nEND:VCARD\r\n",
       V::V4_0},
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nN:Doe;Anna;;;\r\nORG:Acme\\, Inc;Sales\r\n"
       "TEL;TYPE=CELL:+1 555 0100\r\nBDAY:1985-04-12\r\nNOTE:caf\xC3\xA9\r\nEND:VCARD\r\n",
       V::V3_0},
  };
  for (const auto& c : cases) {
    const VCard first = parse_vcard_text(c.text);
    ASSERT_FALSE(first.entries.empty());
    const auto written = first.to_text(c.version);
    ASSERT_TRUE(written.has_value());
    const VCard second = parse_vcard_text(*written);
    ASSERT_EQ(first.entries.size(), second.entries.size()) << *written;
    EXPECT_TRUE(VCard::eq(first.entries, second.entries, first.entries.size())) << *written;
    // The count matches the text, and writing again gives the same text.
    EXPECT_EQ(first.text_size(c.version), written->size());
    EXPECT_EQ(second.to_text(c.version).value(), *written);
  }
}

TEST(V1VCardWriter, ByteCounterMeasuresCards) {
  VCard card;
  card.entries.push_back(vcard_entry(VCardProperty::kNote, {vtext(std::string(300, 'n'))}));
  uint64_t total = 0;
  groupware::ByteCounter counter(total);
  ASSERT_TRUE(card.write(counter, V::V4_0).has_value());
  EXPECT_EQ(total, card.to_text(V::V4_0).value().size());
}

}  // namespace
}  // namespace v1::quillet
