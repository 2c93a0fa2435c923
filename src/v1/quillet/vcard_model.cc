// The vCard vocabulary and its lookups, value texts, the declared version,
// the media types older cards name through TYPE, and the vCard 4 date
// readers.
#include <algorithm>
#include <span>

#include "generic/calendar/names.h"
#include "platform/text/ascii.h"
#include "v1/quillet/vcard.h"
#include "v1/quillet/word_table.h"

namespace v1::quillet {
namespace {

using generic::calendar::find_word;
using generic::calendar::is_digit;
using generic::calendar::is_wide_blank;
using L = VCardValueLayout;
using VType = VCardValueType;

#include "v1/quillet/media_subtypes.inc"

// Default kind and layout of properties 0 to 51.
constexpr VCardProperty::ValueInfo kVCardPropertyInfo[VCardProperty::kCount] = {
    {VType::Text, L::Bound},           {VType::Text, L::Bound},           {VType::Uri, L::Single},
    {VType::Kind, L::Single},          {VType::Text, L::Single},          {VType::Text, L::Single},
    {VType::Text, L::Structured},      {VType::Text, L::CommaList},       {VType::Uri, L::Single},
    {VType::DateAndOrTime, L::Single}, {VType::DateAndOrTime, L::Single}, {VType::Sex, L::SemicolonList},
    {VType::Text, L::Structured},      {VType::Text, L::Single},          {VType::Text, L::Single},
    {VType::Uri, L::Single},           {VType::Text, L::Single},          {VType::UtcOffset, L::Single},
    {VType::Uri, L::Single},           {VType::Text, L::Single},          {VType::Text, L::Single},
    {VType::Uri, L::Single},           {VType::Text, L::SemicolonList},   {VType::Uri, L::Single},
    {VType::Uri, L::Single},           {VType::Text, L::CommaList},       {VType::Text, L::Single},
    {VType::Text, L::Single},          {VType::Timestamp, L::Single},     {VType::Uri, L::Single},
    {VType::Uri, L::Single},           {VType::Text, L::SemicolonList},   {VType::Uri, L::Single},
    {VType::Text, L::Single},          {VType::Uri, L::Single},           {VType::Uri, L::Single},
    {VType::Uri, L::Single},           {VType::Uri, L::Single},           {VType::Text, L::Single},
    {VType::Text, L::Single},          {VType::DateAndOrTime, L::Single}, {VType::Text, L::Single},
    {VType::Text, L::Single},          {VType::Text, L::Single},          {VType::Uri, L::Single},
    {VType::Uri, L::Single},           {VType::Timestamp, L::Single},     {VType::GramGender, L::Single},
    {VType::LanguageTag, L::Single},   {VType::Text, L::Single},          {VType::Uri, L::Single},
    {VType::Text, L::Single},
};

constexpr std::string_view kLevelNames[] = {"beginner", "average", "expert", "high", "medium", "low"};
constexpr std::string_view kPhoneticNames[] = {"ipa", "jyut", "piny", "script"};

// `find_word` within a length range.
std::optional<uint8_t> find_sized_vcard(std::span<const std::string_view> words, std::string_view text, std::size_t min,
                                  std::size_t max) {
  if (text.size() < min || text.size() > max) return std::nullopt;
  return find_word(words, text);
}

template <class E>
std::optional<E> as_enum(std::optional<uint8_t> i) {
  if (!i) return std::nullopt;
  return static_cast<E>(*i);
}

bool contains(std::span<const std::string_view> words, std::string_view text) {
  for (const auto w : words) {
    if (w == text) return true;
  }
  return false;
}

struct TextVisitor {
  std::optional<std::string_view> operator()(const VCardText& t) const { return t.text; }
  std::optional<std::string_view> operator()(VCardSex s) const { return kVCardSexNames[static_cast<int>(s)]; }
  std::optional<std::string_view> operator()(VCardGramGender g) const {
    return kVCardGramGenderNames[static_cast<int>(g)];
  }
  std::optional<std::string_view> operator()(VCardKind k) const { return kVCardKindNames[static_cast<int>(k)]; }
  std::optional<std::string_view> operator()(const VCardComponent& c) const {
    if (c.texts.empty()) return std::nullopt;
    return c.texts.front();
  }
  template <class Other>
  std::optional<std::string_view> operator()(const Other&) const {
    return std::nullopt;
  }
};
}  // namespace

const std::string_view kVCardParameterNames[VCardParameterName::kCount] = {
    "LANGUAGE", "VALUE",  "PREF",    "ALTID",   "PID",      "TYPE",    "MEDIATYPE", "CALSCALE",     "SORT-AS",
    "GEO",      "TZ",     "INDEX",   "LEVEL",   "GROUP",    "CC",      "AUTHOR",    "AUTHOR-NAME",  "CREATED",
    "DERIVED",  "LABEL",  "PHONETIC", "PROP-ID", "SCRIPT",  "SERVICE-TYPE", "USERNAME", "JSPTR",   "JSCOMPS"};

const std::string_view kVCardTypeNames[32] = {
    "work", "home", "billing", "delivery", "contact", "acquaintance", "friend", "met", "co-worker", "colleague",
    "co-resident", "neighbor", "child", "parent", "sibling", "spouse", "kin", "muse", "crush", "date",
    "sweetheart", "me", "agent", "emergency", "text", "voice", "fax", "cell", "video", "pager", "textphone",
    "main-number"};

std::optional<VCardProperty> VCardProperty::find(std::string_view name) {
  // The shared name table holds the 52 names after an empty first entry.
  static const WordTable table(generic::calendar::kVCardPropertyNames);
  if (name.size() < 1 || name.size() > 13) return std::nullopt;
  const auto i = table.find(name);
  if (!i || *i == 0) return std::nullopt;
  return known(static_cast<uint8_t>(*i - 1));
}

std::string_view VCardProperty::as_str() const {
  return is_other() ? std::string_view(other) : generic::calendar::kVCardPropertyNames[id + 1];
}

VCardProperty::ValueInfo VCardProperty::value_info() const {
  return is_other() ? ValueInfo{VType::Text, L::Single} : kVCardPropertyInfo[id];
}

std::optional<VCardParameterName> VCardParameterName::find(std::string_view name) {
  static const WordTable table(kVCardParameterNames);
  if (name.size() < 2 || name.size() > 12) return std::nullopt;
  const auto i = table.find(name);
  if (!i) return std::nullopt;
  return known(*i);
}

std::optional<VCardType> find_vcard_type(std::string_view text) {
  static const WordTable table(kVCardTypeNames);
  if (text.size() < 2 || text.size() > 12) return std::nullopt;
  return as_enum<VCardType>(table.find(text));
}
std::optional<VCardLevel> find_vcard_level(std::string_view text) {
  return as_enum<VCardLevel>(find_sized_vcard(kLevelNames, text, 3, 8));
}
std::optional<VCardPhonetic> find_vcard_phonetic(std::string_view text) {
  return as_enum<VCardPhonetic>(find_sized_vcard(kPhoneticNames, text, 3, 6));
}
std::optional<VCardKind> find_vcard_kind(std::string_view text) {
  return as_enum<VCardKind>(find_sized_vcard(kVCardKindNames, text, 3, 11));
}
std::optional<VCardSex> find_vcard_sex(std::string_view text) {
  return as_enum<VCardSex>(find_sized_vcard(kVCardSexNames, text, 1, 1));
}
std::optional<VCardGramGender> find_vcard_gram_gender(std::string_view text) {
  return as_enum<VCardGramGender>(find_sized_vcard(kVCardGramGenderNames, text, 6, 9));
}
std::optional<VCardValueType> find_vcard_value_type(std::string_view text) {
  return as_enum<VCardValueType>(find_sized_vcard(kVCardValueTypeNames, text, 3, 16));
}

std::optional<std::string_view> VCardValue::as_text() const {
  return std::visit(TextVisitor{}, value);
}

std::optional<VCardVersion> VCard::version() const {
  for (const auto& e : entries) {
    if (e.name.id != VCardProperty::kVersion) continue;
    if (e.values.empty()) return std::nullopt;
    const auto text = e.values.front().as_text();
    if (!text) return std::nullopt;
    if (*text == "2.0") return VCardVersion::V2_0;
    if (*text == "2.1") return VCardVersion::V2_1;
    if (*text == "3.0") return VCardVersion::V3_0;
    if (*text == "4.0") return VCardVersion::V4_0;
    return std::nullopt;
  }
  return std::nullopt;
}

namespace vcard {

bool is_image_subtype(std::string_view text) {
  const std::size_t n = text.size();
  if (!((n >= 3 && n <= 16) || (n >= 18 && n <= 28))) return false;
  return contains(kImageSubtypes, platform::text::ascii_lowercase(text));
}

std::optional<std::string> legacy_media_type(std::string_view property, std::string_view type_text) {
  using platform::text::equal_ignoring_ascii_case;
  if (type_text.find('/') != std::string_view::npos) return platform::text::ascii_lowercase(type_text);
  auto is = [&](std::string_view w) { return equal_ignoring_ascii_case(type_text, w); };
  const bool picture = property == "LOGO" || property == "PHOTO";
  if (property == "KEY") {
    if (is("x509")) return "application/x-x509-user-cert";
    if (is("pgp") || is("gpg")) return "application/pgp-keys";
  } else if (picture) {
    if (is("jpg")) return "image/jpeg";
    if (is("tif")) return "image/tiff";
  } else if (property == "SOUND") {
    if (is("wave") || is("wav")) return "audio/wav";
    if (is("aiff") || is("aif")) return "audio/aiff";
    if (is("pcm")) return "audio/l16";
    if (is("mp3")) return "audio/mpeg";
  }
  const std::string lower = platform::text::ascii_lowercase(type_text);
  if (picture && is_image_subtype(lower)) return "image/" + lower;
  if (property == "SOUND") {
    const std::size_t n = lower.size();
    if (n >= 2 && n <= 29 && contains(kAudioSubtypes, lower)) return "audio/" + lower;
  }
  return std::nullopt;
}

void read_date(ByteCursor& cursor, PartialDateTime& t) {
  PartialDateTime::parse_vcard_date(cursor, t, /*dash_before_day=*/true);
}

std::expected<PartialDateTime, std::string> read_date_and_or_time(std::string_view text) {
  PartialDateTime t;
  ByteCursor cursor(text);
  read_date(cursor, t);
  if (cursor.peek() == 'T' || cursor.peek() == 't') {
    cursor.next();
    PartialDateTime::parse_vcard_time(cursor, t, false);
  }
  if (t.has_any_part()) return t;
  return std::unexpected(std::string(text));
}

}  // namespace vcard
}  // namespace v1::quillet
