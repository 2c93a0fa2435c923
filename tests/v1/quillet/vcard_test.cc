// The vCard reader: groups, parameters of all three versions, value layouts
// and kinds, encodings, legacy rules, the date readers, the vocabulary and
// strict mode.
#include <gtest/gtest.h>

#include <string>

#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

VCard read_card(std::string_view body, bool strict = false) {
  const std::string text = "BEGIN:VCARD\r\n" + std::string(body) + "END:VCARD\r\n";
  Parser p(text);
  p.strict = strict;
  Entry e = p.entry();
  auto* card = std::get_if<VCard>(&e.value);
  EXPECT_TRUE(card != nullptr) << body;
  return card ? *card : VCard{};
}

VCardEntry only_entry_vcard(std::string_view line) {
  VCard c = read_card(std::string(line) + "\r\n");
  EXPECT_EQ(c.entries.size(), 1u) << line;
  return c.entries.empty() ? VCardEntry{} : c.entries.back();
}

VCardParameter param_vcard(uint8_t id, VCardParameterValue v) { return VCardParameter{VCardParameterName::known(id), std::move(v)}; }
VCardParameter other_vcard(std::string name, VCardParameterValue v) {
  return VCardParameter{VCardParameterName::named(std::move(name)), std::move(v)};
}
VCardValue text_vcard(std::string t) { return VCardValue{VCardText{std::move(t)}}; }

using P = VCardParameterName;

TEST(V1VCard, GroupParametersAndValues) {
  struct Case {
    std::string line;
    std::vector<VCardParameter> params;
    std::vector<VCardValue> values;
  } cases[] = {
      {"item1.TEL;TYPE=work,voice;PREF=1:+1 555",
       {param_vcard(P::kType, VCardType::Work), param_vcard(P::kType, VCardType::Voice), param_vcard(P::kPref, 1u)},
       {text_vcard("+1 555")}},
      {"TEL;WORK;VOICE:123", {param_vcard(P::kType, VCardType::Work), param_vcard(P::kType, VCardType::Voice)}, {text_vcard("123")}},
      {"TEL;FOO:1", {other_vcard("FOO", VCardNull{})}, {text_vcard("1")}},
      {"X-A:5;6", {}, {text_vcard("5;6")}},
      {"N;VALUE=integer;X=1:1;2",
       {other_vcard("X", std::string("1")), param_vcard(P::kValue, VCardValueType::Integer)},
       {VCardValue{int64_t{1}}, text_vcard("2")}},
      {"FN;X=1", {other_vcard("X", std::string("1"))}, {text_vcard("")}},
      {"TEL;;TYPE=work:1", {param_vcard(P::kType, VCardType::Work)}, {text_vcard("1")}},
      {"TEL;=x;TYPE=work:1", {param_vcard(P::kType, VCardType::Work)}, {text_vcard("1")}},
      {"N:Doe;John,Paul;;;",
       {},
       {text_vcard("Doe"), VCardValue{VCardComponent{{"John", "Paul"}}}, text_vcard(""), text_vcard(""), text_vcard("")}},
      {"GENDER:M;boy", {}, {VCardValue{VCardSex::M}, text_vcard("boy")}},
      {"GENDER:X", {}, {text_vcard("X")}},
      {"KIND:Group", {}, {VCardValue{VCardKind::Group}}},
      {"NOTE;ENCODING=8BIT:x", {}, {text_vcard("x")}},
      {"TEL;PREF=abc:1", {param_vcard(P::kPref, std::string("abc"))}, {text_vcard("1")}},
      {"TEL;PREF=1,2:1", {param_vcard(P::kPref, 2u)}, {text_vcard("1")}},
      {"TEL;INDEX=-1:1", {param_vcard(P::kIndex, 4294967295u)}, {text_vcard("1")}},
      {"TEL;CREATED=20200101T120000Z:1", {param_vcard(P::kCreated, VCardTimestamp{1577880000})}, {text_vcard("1")}},
      {"TEL;CREATED=2020:1", {param_vcard(P::kCreated, std::string("2020"))}, {text_vcard("1")}},
      {"X;VALUE:bar", {param_vcard(P::kValue, VCardNull{})}, {text_vcard("bar")}},
      {"X;VALUE=foo:bar", {param_vcard(P::kValue, std::string("foo"))}, {text_vcard("bar")}},
      {"FN=x:y", {}, {text_vcard("y")}},
      {"TEL;TYPE,foo=bar:z", {param_vcard(P::kType, std::string("bar"))}, {text_vcard("z")}},
      {"TEL;TYPE=\"home, x-foo ,,cell\":1",
       {param_vcard(P::kType, VCardType::Home), param_vcard(P::kType, std::string("x-foo")), param_vcard(P::kType, VCardType::Cell)},
       {text_vcard("1")}},
      {"TEL;TYPE=Main-Number;TYPE=pref:1",
       {param_vcard(P::kType, VCardType::MainNumber), param_vcard(P::kType, std::string("pref"))},
       {text_vcard("1")}},
      {"CATEGORIES:a, b ,c", {}, {text_vcard("a"), text_vcard("b"), text_vcard("c")}},
      {"ORG:Acme, Inc;Dept", {}, {text_vcard("Acme, Inc"), text_vcard("Dept")}},
      {"NICKNAME:x;y,z", {}, {text_vcard("x;y"), text_vcard("z")}},
      {"X;JSCOMPS=\"s,\\,;0;1,2;x\":a",
       {param_vcard(P::kJscomps, std::vector<VCardJsComp>{VCardJsSeparator{","}, VCardJsPosition{0, 0},
                                                     VCardJsPosition{1, 2}})},
       {text_vcard("a")}},
      {"X;DERIVED=TRUE;LEVEL=Expert;CALSCALE=chinese:a",
       {param_vcard(P::kDerived, true), param_vcard(P::kLevel, VCardLevel::Expert), param_vcard(P::kCalscale, CalendarScale::Chinese)},
       {text_vcard("a")}},
  };
  for (const auto& c : cases) {
    const VCardEntry e = only_entry_vcard(c.line);
    EXPECT_EQ(e.params, c.params) << c.line;
    EXPECT_EQ(e.values, c.values) << c.line;
  }
  const VCardEntry grouped = only_entry_vcard("item1.TEL:1");
  EXPECT_EQ(grouped.group, "item1");
  EXPECT_EQ(grouped.name, VCardProperty::known(VCardProperty::kTel));
  const VCardEntry dotted = only_entry_vcard("a.b.c:x");
  EXPECT_EQ(dotted.group, "a");
  EXPECT_EQ(dotted.name.as_str(), "b.c");
}

TEST(V1VCard, EncodedValues) {
  struct Case {
    std::string line;
    VCardValue value;
  } cases[] = {
      {"NOTE;ENCODING=b:aGVsbG8=", text_vcard("hello")},
      {"NOTE;ENCODING=b:YWJj/w==", VCardValue{Box<Data>(Data{std::nullopt, "abc\xFF"})}},
      {"NOTE;ENCODING=b:!!!", text_vcard("!!!")},
      {"NOTE;BASE64=y;LANGUAGE=en:aGk=", text_vcard("hi")},
      {"KEY;BASE64:aGk=", VCardValue{Box<Data>(Data{std::nullopt, "hi"})}},
      {"X-DATA;ENCODING=b:aGk=", VCardValue{Box<Data>(Data{std::nullopt, "hi"})}},
      {"X-DATA;ENCODING=b;CHARSET=utf-8:aGk=", text_vcard("hi")},
      {"NOTE;ENCODING=QUOTED-PRINTABLE:caf=E9", text_vcard("caf\xC3\xA9")},
      {"NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=iso-8859-1:a=\r\nb=E9", text_vcard("ab\xC3\xA9")},
      {"PHOTO:data:image/png;base64,aGk=", VCardValue{Box<Data>(Data{"image/png", "hi"})}},
      {"NOTE:a\xFF" "b", text_vcard("a\xEF\xBF\xBD" "b")},
  };
  for (const auto& c : cases) {
    const VCardEntry e = only_entry_vcard(c.line);
    ASSERT_EQ(e.values.size(), 1u) << c.line;
    EXPECT_EQ(e.values[0], c.value) << c.line;
  }
  EXPECT_EQ(only_entry_vcard("NOTE;BASE64=y;LANGUAGE=en:aGk=").params,
            std::vector<VCardParameter>{param_vcard(P::kLanguage, std::string("en"))});
}

// Ill-formed bytes in a parameter name, a JSCOMPS separator or a piece of
// a comma-separated TYPE become U+FFFD: every text of the model is UTF-8.
TEST(V1VCard, IllFormedParameterTextsBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string line;
    std::vector<VCardParameter> params;
  } cases[] = {
      {"TEL;VALU\xAA=uri:1", {other_vcard("VALU" + fffd, std::string("uri"))}},
      {"TEL;X-\xFE:1", {other_vcard("X-" + fffd, VCardNull{})}},
      {"N;JSCOMPS=\"s,\xFE;0\":a",
       {param_vcard(P::kJscomps, std::vector<VCardJsComp>{VCardJsSeparator{fffd}, VCardJsPosition{0, 0}})}},
      {"TEL;TYPE=\"a\xFF,home\":1", {param_vcard(P::kType, std::string("a" + fffd)), param_vcard(P::kType, VCardType::Home)}},
  };
  for (const Case& c : cases) EXPECT_EQ(only_entry_vcard(c.line).params, c.params) << c.line;
}

TEST(V1VCard, LegacyCards) {
  const std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:aGk=\r\n";
  VCard old = read_card("VERSION:3.0\r\n" + photo);
  ASSERT_EQ(old.entries.size(), 2u);
  EXPECT_EQ(old.entries[1].values[0], VCardValue{Box<Data>(Data{"image/jpeg", "hi"})});
  VCard modern = read_card("VERSION:4.0\r\n" + photo);
  EXPECT_EQ(modern.entries[1].values[0], VCardValue{Box<Data>(Data{std::nullopt, "hi"})});

  PartialDateTime ymd;
  ymd.year = 2020;
  ymd.month = 5;
  ymd.day = 17;
  PartialDateTime ym = ymd;
  ym.day.reset();
  EXPECT_EQ(read_card("BDAY:2020-05-17\r\n").entries[0].values[0], VCardValue{ym});
  EXPECT_EQ(read_card("VERSION:3.0\r\nBDAY:2020-05-17\r\n").entries[1].values[0], VCardValue{ymd});
  // REV needs a time part in a vCard 4 card, not in an older one.
  EXPECT_EQ(read_card("REV:20200101\r\n").entries[0].values[0], text_vcard("20200101"));
  PartialDateTime day;
  day.year = 2020;
  day.month = 1;
  day.day = 1;
  EXPECT_EQ(read_card("VERSION:2.1\r\nREV:20200101\r\n").entries[1].values[0], VCardValue{day});
}

TEST(V1VCard, DateReaders) {
  auto pdt = [](std::optional<uint16_t> y, std::optional<uint8_t> m, std::optional<uint8_t> d) {
    PartialDateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
  };
  struct Case {
    std::string text;
    PartialDateTime want;
  } cases[] = {
      {"19961022", pdt(1996, 10, 22)}, {"--1022", pdt(std::nullopt, 10, 22)},
      {"---22", pdt(std::nullopt, std::nullopt, 22)}, {"1996-10", pdt(1996, 10, std::nullopt)},
      {"1996", pdt(1996, std::nullopt, std::nullopt)}, {"--10225", pdt(std::nullopt, 10, 22)},
      {"--0415", pdt(std::nullopt, 4, 15)},
  };
  for (const auto& c : cases) {
    auto r = vcard::read_date_and_or_time(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(*r, c.want) << c.text;
  }
  auto full = vcard::read_date_and_or_time("19961022T140000Z");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->hour, 14);
  EXPECT_EQ(full->tz_hour, 0);
  auto time = vcard::read_date_and_or_time("T1022");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->hour, 10);
  EXPECT_EQ(time->minute, 22);
  EXPECT_FALSE(time->year);
  EXPECT_EQ(vcard::read_date_and_or_time("abc"), std::unexpected(std::string("abc")));
  // BDAY:--0415 read through a card.
  EXPECT_EQ(read_card("BDAY:--0415\r\n").entries[0].values[0], VCardValue{pdt(std::nullopt, 4, 15)});
  // TZ offsets in both kinds of card.
  PartialDateTime minus5;
  minus5.tz_hour = 5;
  minus5.tz_minute = 0;
  minus5.tz_minus = true;
  EXPECT_EQ(read_card("TZ:-0500\r\n").entries[0].values[0], VCardValue{minus5});
  EXPECT_EQ(read_card("VERSION:3.0\r\nTZ:-0500\r\n").entries[1].values[0], VCardValue{minus5});
}

TEST(V1VCard, EndsAndStrictMode) {
  auto read = [](std::string_view text, bool strict) {
    Parser p(text);
    p.strict = strict;
    return p.entry();
  };
  // END:VCALENDAR ends a card; END alone does not.
  Entry e = read("BEGIN:VCARD\r\nFN:a\r\nEND\r\nEND:VCALENDAR\r\nFN:b\r\n", false);
  ASSERT_TRUE(std::holds_alternative<VCard>(e.value));
  EXPECT_EQ(std::get<VCard>(e.value).entries.size(), 1u);
  EXPECT_EQ(read("BEGIN:VCARD\r\nEND\r\n", true), Entry{InvalidLine{"END"}});
  // A missing END, and a BEGIN inside a card.
  e = read("BEGIN:VCARD\r\nFN:a\r\n", false);
  EXPECT_EQ(std::get<VCard>(e.value).entries.size(), 1u);
  EXPECT_EQ(read("BEGIN:VCARD\r\nFN:a\r\n", true), Entry{UnterminatedComponent{"BEGIN"}});
  Parser nested("BEGIN:VCARD\r\nFN:a\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n");
  e = nested.entry();
  EXPECT_EQ(std::get<VCard>(e.value).entries.size(), 1u);
  EXPECT_EQ(nested.entry(), Entry{InvalidLine{"FN:b"}});
  // FN: at the very end of the input: an entry without values.
  e = read("BEGIN:VCARD\r\nFN:", false);
  ASSERT_EQ(std::get<VCard>(e.value).entries.size(), 1u);
  EXPECT_TRUE(std::get<VCard>(e.value).entries[0].values.empty());
}

TEST(V1VCard, VersionAndVocabulary) {
  EXPECT_EQ(read_card("VERSION:4.0\r\nVERSION:3.0\r\n").version(), VCardVersion::V4_0);
  EXPECT_EQ(read_card("VERSION:2.1\r\n").version(), VCardVersion::V2_1);
  EXPECT_EQ(read_card("VERSION: 4.0\r\n").version(), std::nullopt);
  EXPECT_EQ(read_card("VERSION:4\r\n").version(), std::nullopt);
  EXPECT_EQ(read_card("FN:x\r\n").version(), std::nullopt);
  EXPECT_EQ(VCardValue{VCardComponent{}}.as_text(), std::nullopt);
  EXPECT_EQ(VCardValue{VCardKind::Org}.as_text(), "ORG");

  for (uint8_t id = 0; id < VCardProperty::kCount; ++id) {
    EXPECT_EQ(VCardProperty::find(VCardProperty::known(id).as_str()), VCardProperty::known(id));
  }
  for (uint8_t id = 0; id < VCardParameterName::kCount; ++id) {
    EXPECT_EQ(VCardParameterName::find(kVCardParameterNames[id]), VCardParameterName::known(id));
  }
  EXPECT_EQ(VCardProperty::find("Tel"), VCardProperty::known(VCardProperty::kTel));
  EXPECT_EQ(VCardProperty::find("TELEPHONE"), std::nullopt);
  EXPECT_TRUE(VCardProperty::find("ORG-DIRECTORY"));
  EXPECT_EQ(VCardProperty::find("lang")->value_info().type, VCardValueType::Text);
  EXPECT_EQ(VCardProperty::find("language")->value_info().type, VCardValueType::LanguageTag);
  EXPECT_EQ(find_encoding("B"), VCardEncoding::Base64);
  EXPECT_EQ(find_encoding("8BIT"), std::nullopt);
  EXPECT_EQ(find_vcard_sex("m"), VCardSex::M);
  EXPECT_EQ(find_vcard_sex("male"), std::nullopt);
}

TEST(V1VCard, LegacyMediaTypes) {
  struct Case {
    const char* property;
    const char* type;
    std::optional<std::string> media;
  } cases[] = {
      {"PHOTO", "JPEG", "image/jpeg"},  {"PHOTO", "jpg", "image/jpeg"},   {"PHOTO", "GIF", "image/gif"},
      {"PHOTO", "Image/PNG", "image/png"}, {"PHOTO", "bogus", std::nullopt}, {"LOGO", "tif", "image/tiff"},
      {"LOGO", "TIFF", "image/tiff"},   {"SOUND", "WAVE", "audio/wav"},   {"SOUND", "PCM", "audio/l16"},
      {"SOUND", "OGG", "audio/ogg"},    {"SOUND", "pcmu", "audio/pcmu"},  {"KEY", "PGP", "application/pgp-keys"},
      {"KEY", "GPG", "application/pgp-keys"}, {"KEY", "X509", "application/x-x509-user-cert"},
      {"KEY", "pgp-keys", std::nullopt}, {"NOTE", "text/plain", "text/plain"}, {"NOTE", "plain", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vcard::legacy_media_type(c.property, c.type), c.media) << c.property << " " << c.type;
  }
  EXPECT_TRUE(vcard::is_image_subtype("vnd.microsoft.icon"));
  EXPECT_FALSE(vcard::is_image_subtype("vnd.adobe.photosh"));  // 17 characters
}

}  // namespace
}  // namespace v1::quillet
