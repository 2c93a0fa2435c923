// vCard names: property lookups, default value formats, TYPE words, the
// media types older cards imply through TYPE, and the declared version.
#include <algorithm>
#include <array>

#include "platform/text/ascii.h"
#include "v016/quillet/vcard.h"

namespace v016::quillet {
namespace {

using generic::calendar::find_word;
using generic::calendar::kVCardPropertyCount;
using generic::calendar::kVCardPropertyNames;

#include "v016/quillet/word_lists.inc"

using T = VCardValueType;
using S = VCardValueSeparator;

// By property variant number: the default value type and the separator.
constexpr std::array<std::pair<T, S>, kVCardPropertyCount> kFormats = {{
    {T::Text, S::Single},          {T::Text, S::Skip},           {T::Text, S::Skip},
    {T::Uri, S::Single},           {T::Kind, S::Single},         {T::Text, S::Single},
    {T::Text, S::Single},          {T::Text, S::ComponentLists}, {T::Text, S::CommaList},
    {T::Uri, S::Single},           {T::DateAndOrTime, S::Single}, {T::DateAndOrTime, S::Single},
    {T::Sex, S::Components},       {T::Text, S::ComponentLists}, {T::Text, S::Single},
    {T::Text, S::Single},          {T::Uri, S::Single},          {T::Text, S::Single},
    {T::UtcOffset, S::Single},     {T::Uri, S::Single},          {T::Text, S::Single},
    {T::Text, S::Single},          {T::Uri, S::Single},          {T::Text, S::Components},
    {T::Uri, S::Single},           {T::Uri, S::Single},          {T::Text, S::CommaList},
    {T::Text, S::Single},          {T::Text, S::Single},         {T::Timestamp, S::Single},
    {T::Uri, S::Single},           {T::Uri, S::Single},          {T::Text, S::Components},
    {T::Uri, S::Single},           {T::Text, S::Single},         {T::Uri, S::Single},
    {T::Uri, S::Single},           {T::Uri, S::Single},          {T::Uri, S::Single},
    {T::Text, S::Single},          {T::Text, S::Single},         {T::DateAndOrTime, S::Single},
    {T::Text, S::Single},          {T::Text, S::Single},         {T::Text, S::Single},
    {T::Uri, S::Single},           {T::Uri, S::Single},          {T::Timestamp, S::Single},
    {T::GramGender, S::Single},    {T::LanguageTag, S::Single},  {T::Text, S::Single},
    {T::Uri, S::Single},           {T::Text, S::Single},
}};

bool in_list(std::span<const std::string_view> list, std::string_view lowered) {
  return std::find(list.begin(), list.end(), lowered) != list.end();
}

}  // namespace

std::optional<VCardProperty> VCardProperty::parse(std::string_view name) {
  const auto i = find_word(std::span(kVCardPropertyNames, kVCardPropertyCount), name);
  if (!i) return std::nullopt;
  return fixed(*i);
}

std::string_view VCardProperty::as_str() const {
  return id == kOther || id >= kVCardPropertyCount ? std::string_view(other) : kVCardPropertyNames[id];
}

std::pair<VCardValueType, VCardValueSeparator> value_format(const VCardProperty& property) {
  return kFormats[property.id < kVCardPropertyCount ? property.id : 0];
}

std::optional<VCardType> parse_vcard_type(std::string_view word) {
  const auto i = find_word(kVCardTypeWords, word);
  if (!i) return std::nullopt;
  return static_cast<VCardType>(*i);
}

std::string_view as_str(VCardVersion version) {
  switch (version) {
    case VCardVersion::V2_0: return "2.0";
    case VCardVersion::V2_1: return "2.1";
    case VCardVersion::V3_0: return "3.0";
    case VCardVersion::V4_0: break;
  }
  return "4.0";
}

VCardVersion VCard::declared_version() const {
  for (const auto& e : entries) {
    if (e.name.id != VCardProperty::kVersion) continue;
    if (e.values.empty()) return VCardVersion::V4_0;
    std::string_view text;
    if (const auto* t = std::get_if<VCardText>(&e.values.front())) {
      text = t->text;
    } else if (const auto* c = std::get_if<VCardComponent>(&e.values.front()); c && !c->texts.empty()) {
      text = c->texts.front();
    }
    if (text == "3.0") return VCardVersion::V3_0;
    if (text == "2.1") return VCardVersion::V2_1;
    if (text == "2.0") return VCardVersion::V2_0;
    return VCardVersion::V4_0;
  }
  return VCardVersion::V4_0;
}

std::optional<std::string> legacy_media_type(std::string_view property, std::string_view word) {
  using platform::text::ascii_lowercase;
  using platform::text::equal_ignoring_ascii_case;
  if (word.find('/') != std::string_view::npos) return ascii_lowercase(word);
  const std::string lowered = ascii_lowercase(word);
  if (property == "KEY") {
    if (lowered == "x509") return "application/x-x509-user-cert";
    if (lowered == "pgp" || lowered == "gpg") return "application/pgp-keys";
    return std::nullopt;
  }
  if (property == "PHOTO" || property == "LOGO") {
    if (lowered == "jpg") return "image/jpeg";
    if (lowered == "tif") return "image/tiff";
    if (lowered.size() >= 3 && lowered.size() <= 28 && in_list(kImageSubtypes, lowered)) return "image/" + lowered;
    return std::nullopt;
  }
  if (property == "SOUND") {
    if (lowered == "aif" || lowered == "aiff") return "audio/aiff";
    if (lowered == "mp3") return "audio/mpeg";
    if (lowered == "pcm") return "audio/l16";
    if (lowered == "wav" || lowered == "wave") return "audio/wav";
    if (lowered.size() >= 2 && lowered.size() <= 29 && in_list(kAudioSubtypes, lowered)) return "audio/" + lowered;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace v016::quillet
