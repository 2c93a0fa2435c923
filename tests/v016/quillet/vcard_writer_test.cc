// VCard::write_text: versions, escaping, older-version parameters, date and
// time forms, and parse-back round trips.
#include <gtest/gtest.h>

#include "partial_date.h"
#include "v016/quillet/entry.h"
#include "v016/quillet/writer.h"

namespace v016::quillet {
namespace {

using P = VCardParameterName;

VCard parse(std::string_view text) {
  Parser p(text);
  Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<VCard>(e.value)) << text;
  return std::holds_alternative<VCard>(e.value) ? std::get<VCard>(e.value) : VCard{};
}

std::string write(const std::vector<VCardEntry>& entries, VCardVersion version) {
  std::string out;
  EXPECT_TRUE(VCard::write_text(entries, out, version));
  return out;
}

// The entries of a card other than its VERSION line (which the writer adds).
std::vector<VCardEntry> without_version(const VCard& card) {
  std::vector<VCardEntry> out;
  for (const auto& e : card.entries) {
    if (e.name.id != VCardProperty::kVersion) out.push_back(e);
  }
  return out;
}

// The lines between BEGIN/VERSION and END.
std::string body(const std::string& text) {
  const std::size_t start = text.find("\r\n", text.find("VERSION:")) + 2;
  return text.substr(start, text.size() - start - std::string_view("END:VCARD\r\n").size());
}

VCardEntry entry(uint8_t property, std::vector<VCardValue> values, std::vector<VCardParameter> params = {}) {
  return VCardEntry{std::nullopt, VCardProperty::fixed(property), std::move(params), std::move(values)};
}

using test_support::pdt;

TEST(VCardWriterTest, DeclaredVersion) {
  struct Case {
    const char* text;
    VCardVersion version;
  } cases[] = {
      {"FN:a\r\n", VCardVersion::V4_0},         {"VERSION:3.0\r\n", VCardVersion::V3_0},
      {"VERSION:2.1\r\n", VCardVersion::V2_1},  {"VERSION:2.0\r\n", VCardVersion::V2_0},
      {"VERSION:5.0\r\n", VCardVersion::V4_0},  {"VERSION:3\r\n", VCardVersion::V4_0},
      {"VERSION:3.00\r\n", VCardVersion::V4_0},
  };
  for (const auto& c : cases) {
    const VCard card = parse(std::string("BEGIN:VCARD\r\n") + c.text + "END:VCARD\r\n");
    EXPECT_EQ(card.declared_version(), c.version) << c.text;
  }
  const VCard card = parse("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nEND:VCARD\r\n");
  EXPECT_EQ(write(card.entries, card.declared_version()),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nEND:VCARD\r\n");
}

TEST(VCardWriterTest, DatesByVersion) {
  struct Case {
    PartialDateTime value;
    uint8_t property;
    const char* v4;
    const char* v3;
  } cases[] = {
      {pdt({}, 5, 17), VCardProperty::kBday, "BDAY:--0517", "BDAY:--05-17"},
      {pdt({}, 5, {}), VCardProperty::kBday, "BDAY:--05", "BDAY:--05"},
      {pdt({}, {}, 17), VCardProperty::kBday, "BDAY:---17", "BDAY:---17"},
      {pdt(1996, 4, 15), VCardProperty::kBday, "BDAY:19960415", "BDAY:1996-04-15"},
      {pdt(1996, 4, {}), VCardProperty::kBday, "BDAY:1996-04", "BDAY:1996-04"},
      {pdt(1996, 4, {}, 10, 0), VCardProperty::kBday, "BDAY:199604T1000", "BDAY:1996-04T10:00"},
      {pdt(1996, {}, 15), VCardProperty::kBday, "BDAY:", "BDAY:"},
      {pdt({}, {}, {}, {}, 22, 5), VCardProperty::kBday, "BDAY:T-2205", "BDAY:T-22:05"},
      {pdt({}, {}, {}, {}, {}, {}, 0, 30), 18, "TZ:+0030", "TZ:+00:30"},
      {pdt({}, {}, {}, {}, {}, {}, 0, 0), 18, "TZ:Z", "TZ:Z"},
      {pdt({}, {}, {}, {}, {}, {}, 0, {}), 18, "TZ:Z", "TZ:Z"},
      {pdt({}, {}, {}, {}, {}, {}, 5, 0, true), 18, "TZ:-0500", "TZ:-05:00"},
      {pdt(2020, 1, 1), VCardProperty::kRev, "REV:20200101T000000", "REV:20200101"},
      {pdt(2020, 1, 1, 12, 0, 0, 5, 30), VCardProperty::kRev, "REV:20200101T120000+0530",
       "REV:20200101T120000+0530"},
  };
  for (const auto& c : cases) {
    const std::vector<VCardEntry> entries{entry(c.property, {c.value})};
    EXPECT_EQ(body(write(entries, VCardVersion::V4_0)), std::string(c.v4) + "\r\n");
    EXPECT_EQ(body(write(entries, VCardVersion::V3_0)), std::string(c.v3) + "\r\n");
  }
}

TEST(VCardWriterTest, EscapingSeparatorsAndParameters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"N:Doe\\,Jr;John,Paul;;", "N:Doe\\,Jr;John,Paul;;"},
      {"N;VALUE=uri:a\\,b", "N;VALUE=URI:a\\,b"},
      {"NOTE;VALUE=uri:a,b", "NOTE;VALUE=URI:a,b"},
      {"NOTE:a\\,b\\;c", "NOTE:a\\,b\\;c"},
      {"NICKNAME:Jim,Jimmie", "NICKNAME:Jim,Jimmie"},
      {"ADR:;;Main St;Town", "ADR:;;Main St;Town"},
      {"item1.TEL;TYPE=work,voice;PREF=1:+1", "item1.TEL;TYPE=WORK,VOICE;PREF=1:+1"},
      {"TEL;VALUE=uri;TYPE=cell:tel:1", "TEL;TYPE=CELL;VALUE=URI:tel:1"},
      {"X-A;X-P=a,b;X-Q:v", "X-A;X-P=a,b;X-Q:v"},
      {"NOTE;CREATED=20200101T120000Z:x", "NOTE;CREATED=20200101T120000Z:x"},
      {"GENDER:F;complicated", "GENDER:F;complicated"},
      {"KIND:org", "KIND:ORG"},
      {"PHOTO:data:image/jpeg;base64,YWJj", "PHOTO:data:image/jpeg;base64\\,YWJj"},
  };
  for (const auto& c : cases) {
    const VCard card = parse(std::string("BEGIN:VCARD\r\n") + c.in + "\r\nEND:VCARD\r\n");
    const std::string written = write(card.entries, VCardVersion::V4_0);
    EXPECT_EQ(body(written), std::string(c.out) + "\r\n") << c.in;
    EXPECT_EQ(without_version(parse(written)), card.entries) << written;
  }
  const std::vector<VCardEntry> js{entry(VCardProperty::kN, {VCardText{"a"}},
                                         {{P::fixed(P::kJscomps),
                                           std::vector<VCardJsComp>{VCardJsPosition{1, 0}, VCardJsPosition{2, 1},
                                                                    std::string("Jr.")}},
                                          {P::fixed(P::kJscomps), std::vector<VCardJsComp>{VCardJsPosition{0, 0}}}})};
  EXPECT_EQ(body(write(js, VCardVersion::V4_0)), "N;JSCOMPS=\"1;2,1;s,Jr.\";JSCOMPS=\"0\":a\r\n");
}

TEST(VCardWriterTest, OlderVersionParameters) {
  const std::vector<VCardEntry> photo{entry(VCardProperty::kPhoto, {Data{"image/jpeg", "abc"}})};
  EXPECT_EQ(body(write(photo, VCardVersion::V3_0)), "PHOTO;ENCODING=b;TYPE=JPEG:YWJj\r\n");
  EXPECT_EQ(body(write(photo, VCardVersion::V4_0)), "PHOTO:data:image/jpeg;base64\\,YWJj\r\n");
  const std::vector<VCardEntry> typed{entry(VCardProperty::kPhoto, {Data{"image/jpeg", "abc"}},
                                            {{P::fixed(P::kType), std::string("JPEG")}})};
  EXPECT_EQ(body(write(typed, VCardVersion::V3_0)), "PHOTO;TYPE=JPEG;ENCODING=b:YWJj\r\n");
  const std::vector<VCardEntry> odd{entry(VCardProperty::kPhoto, {Data{"application/x-thing", "abc"}})};
  EXPECT_EQ(body(write(odd, VCardVersion::V3_0)), "PHOTO;ENCODING=b:YWJj\r\n");
  const std::vector<VCardEntry> note{entry(VCardProperty::kNote, {VCardText{"caf\xC3\xA9"}})};
  EXPECT_EQ(body(write(note, VCardVersion::V2_1)), "NOTE;CHARSET=UTF-8:caf\xC3\xA9\r\n");
  EXPECT_EQ(body(write(note, VCardVersion::V4_0)), "NOTE:caf\xC3\xA9\r\n");

  // The older text parses back to the same card.
  const VCard legacy = parse("BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=JPEG:YWJj\r\nBDAY:1996-04-15\r\nEND:VCARD\r\n");
  const std::string written = write(legacy.entries, legacy.declared_version());
  EXPECT_EQ(parse(written), legacy) << written;
}

TEST(VCardWriterTest, SkipsStoredStructureLines) {
  std::vector<VCardEntry> entries{entry(VCardProperty::kBegin, {VCardText{"VCARD"}}),
                                  entry(VCardProperty::kVersion, {VCardText{"3.0"}}),
                                  entry(VCardProperty::kEnd, {VCardText{"VCARD"}})};
  EXPECT_EQ(write(entries, VCardVersion::V4_0), "BEGIN:VCARD\r\nVERSION:4.0\r\nEND:VCARD\r\n");
}

TEST(VCardModelTest, MediaTypesAndFormats) {
  EXPECT_EQ(legacy_media_type("PHOTO", "JPEG"), "image/jpeg");
  EXPECT_EQ(legacy_media_type("PHOTO", "jpg"), "image/jpeg");
  EXPECT_EQ(legacy_media_type("LOGO", "Image/PNG"), "image/png");
  EXPECT_EQ(legacy_media_type("SOUND", "OGG"), "audio/ogg");
  EXPECT_EQ(legacy_media_type("KEY", "X509"), "application/x-x509-user-cert");
  EXPECT_EQ(legacy_media_type("KEY", "jpeg"), std::nullopt);
  EXPECT_EQ(legacy_media_type("NOTE", "jpeg"), std::nullopt);
  EXPECT_EQ(value_format(VCardProperty::free_form("x-a")),
            std::pair(VCardValueType::Text, VCardValueSeparator::Single));
  EXPECT_EQ(value_format(VCardProperty::fixed(VCardProperty::kEnd)).second, VCardValueSeparator::Skip);
  EXPECT_EQ(VCardProperty::free_form("x-lower").as_str(), "x-lower");
  EXPECT_NE(VCardParameterValue(VCardParamNull{}), VCardParameterValue(std::string()));
}

}  // namespace
}  // namespace v016::quillet
