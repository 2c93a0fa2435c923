// The vCard reader.
#include <gtest/gtest.h>

#include "partial_date.h"
#include "v016/quillet/entry.h"

namespace v016::quillet {
namespace {

using P = VCardParameterName;

VCard card(std::string_view body, bool strict = false) {
  const std::string text = "BEGIN:VCARD\r\n" + std::string(body) + "END:VCARD\r\n";
  Parser p(text);
  p.strict = strict;
  Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<VCard>(e.value)) << body;
  return std::holds_alternative<VCard>(e.value) ? std::get<VCard>(e.value) : VCard{};
}

VCardEntry last_entry(std::string_view body) {
  const VCard c = card(body);
  EXPECT_FALSE(c.entries.empty()) << body;
  return c.entries.empty() ? VCardEntry{} : c.entries.back();
}

VCardValue t(std::string s) { return VCardText{std::move(s)}; }
VCardParameter type(VCardType v) { return {P::fixed(P::kType), v}; }

using test_support::pdt;

TEST(VCardParserTest, StructuredValues) {
  struct Case {
    const char* line;
    std::vector<VCardValue> values;
  } cases[] = {
      {"N:Doe;John,Paul;;\r\n", {t("Doe"), VCardComponent{{"John", "Paul"}}, t(""), t("")}},
      {"NICKNAME:Jim, Jimmie\r\n", {t("Jim"), t("Jimmie")}},
      {"ORG:ACME;North,South\r\n", {t("ACME"), t("North,South")}},
      {"GENDER:F;it's complicated\r\n", {VCardSex::F, t("it's complicated")}},
      {"GENDER:X\r\n", {t("X")}},
      {"KIND:org\r\n", {VCardKind::Org}},
      {"KIND:x\r\n", {t("x")}},
      {"X-B;VALUE=boolean:yes\r\n", {VCardValue(std::in_place_index<3>, false)}},
      {"BDAY:--0415\r\n", {pdt({}, 4, 15)}},
      {"VERSION:4.0\r\nBDAY:--0415\r\n", {pdt({}, 4, 15)}},
      {"VERSION:3.0\r\nBDAY:1996-04-15\r\n", {pdt(1996, 4, 15)}},
      {"BDAY:circa 1800\r\n", {t("circa 1800")}},
      {"REV:20200101T120000Z\r\n", {PartialDateTime{2020, 1, 1, 12, 0, 0, 0, 0, false}}},
      {"NOTE;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n", {t("caf\xC3\xA9")}},
      {"NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:caf=C3=A9\r\n", {t("caf\xC3\xA9")}},
      {"NOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9\r\n", {t("caf\xC3\x83\xC2\xA9")}},
      {"PHOTO:data:image/png;base64,iVBORw==\r\n", {Data{"image/png", "\x89PNG"}}},
      {"NOTE;LANGUAGE=en\r\n", {t("")}},
      {"END;X=1\r\n", {t("")}},
      {"TZ:-0500\r\n", {PartialDateTime{{}, {}, {}, {}, {}, {}, 5, 0, true}}},
  };
  for (const auto& c : cases) EXPECT_EQ(last_entry(c.line).values, c.values) << c.line;
}

TEST(VCardParserTest, Parameters) {
  struct Case {
    const char* line;
    std::vector<VCardParameter> params;
  } cases[] = {
      {"TEL;TYPE=\"work,voice\":1\r\n", {type(VCardType::Work), type(VCardType::Voice)}},
      {"TEL;TYPE=\"work,x-y\":1\r\n", {type(VCardType::Work)}},
      {"TEL;TYPE=x-y:1\r\n", {{P::fixed(P::kType), std::string("x-y")}}},
      {"TEL;WORK;VOICE:1\r\n", {type(VCardType::Work), type(VCardType::Voice)}},
      {"TEL;VALUE=uri;TYPE=cell:x\r\n", {type(VCardType::Cell), {P::fixed(P::kValue), VCardValueType::Uri}}},
      {"X-A;X-P=a,b:v\r\n", {{P::free_form("X-P"), std::string("a")}, {P::free_form("X-P"), std::string("b")}}},
      {"TEL;PREF=1:x\r\n", {{P::fixed(P::kPref), uint32_t{1}}}},
      {"TEL;PREF=x:x\r\n", {{P::fixed(P::kPref), std::string("x")}}},
      {"TEL;PREF:x\r\n", {{P::fixed(P::kPref), VCardParamNull{}}}},
      {"NOTE;CREATED=20200101T120000Z:x\r\n", {{P::fixed(P::kCreated), VCardTimestamp{1577880000}}}},
      {"NOTE;CREATED=2020:x\r\n", {{P::fixed(P::kCreated), std::string("2020")}}},
      {"N;JSCOMPS=\";0;1\":a\r\n",
       {{P::fixed(P::kJscomps), std::vector<VCardJsComp>{std::string(), VCardJsPosition{0, 0}, VCardJsPosition{1, 0}}}}},
      {"N;JSCOMPS=\";s,\\;;x,1;2,3\":a\r\n",
       {{P::fixed(P::kJscomps), std::vector<VCardJsComp>{std::string(), std::string(";"), VCardJsPosition{2, 3}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(last_entry(c.line).params, c.params) << c.line;
  const VCardEntry x = last_entry("X-A;X-P=a,b:v\r\n");
  EXPECT_EQ(x.name, VCardProperty::free_form("X-A"));
  const VCardEntry grouped = last_entry("item1.TEL:1\r\n");
  EXPECT_EQ(grouped.group, "item1");
  EXPECT_EQ(grouped.name.id, VCardProperty::kTel);
}

TEST(VCardParserTest, OlderCardsGetMediaTypesFromType) {
  const std::string jpeg = "/9j/4AAQ";  // the bytes FF D8 FF E0 00 10
  const std::string bytes("\xFF\xD8\xFF\xE0\x00\x10", 6);
  const VCardEntry legacy = last_entry("VERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + jpeg + "\r\n");
  EXPECT_EQ(legacy.values, (std::vector<VCardValue>{Data{"image/jpeg", bytes}}));
  const VCardEntry modern = last_entry("PHOTO;ENCODING=b;TYPE=JPEG:" + jpeg + "\r\n");
  EXPECT_EQ(modern.values, (std::vector<VCardValue>{Data{std::nullopt, bytes}}));
  EXPECT_EQ(last_entry("NOTE;ENCODING=b:aGk=\r\n").values, (std::vector<VCardValue>{t("hi")}));
  // A base64 value continues over following lines of base64 characters.
  EXPECT_EQ(last_entry("NOTE;ENCODING=b:aGVs\r\nbG8=\r\n").values, (std::vector<VCardValue>{t("hello")}));
}

TEST(VCardParserTest, CardBoundaries) {
  Parser nested("BEGIN:VCARD\r\nFN:a\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\nEND:VCARD\r\n");
  const Entry outer = nested.entry();
  ASSERT_TRUE(std::holds_alternative<VCard>(outer.value));
  EXPECT_EQ(std::get<VCard>(outer.value).entries.size(), 1u);

  Parser cut("BEGIN:VCARD\r\nFN:a\r\n");
  EXPECT_EQ(std::get<VCard>(cut.entry().value).entries.size(), 1u);
  Parser cut_strict("BEGIN:VCARD\r\nFN:a\r\n");
  cut_strict.strict = true;
  EXPECT_EQ(cut_strict.entry(), Entry{UnterminatedComponent{"BEGIN"}});

  Parser junk_strict("BEGIN:VCARD\r\nJUNK\r\nEND:VCARD\r\n");
  junk_strict.strict = true;
  EXPECT_EQ(junk_strict.entry(), Entry{InvalidLine{"JUNK"}});
  EXPECT_TRUE(card("JUNK\r\n").entries.empty());

  Parser any_end("BEGIN:VCARD\r\nFN:a\r\nEND:ANYTHING\r\nBEGIN:VCARD\r\nEND:VCARD\r\n");
  EXPECT_EQ(std::get<VCard>(any_end.entry().value).entries.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<VCard>(any_end.entry().value));
}

}  // namespace
}  // namespace v016::quillet
