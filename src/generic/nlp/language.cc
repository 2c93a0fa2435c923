#include "generic/nlp/language.h"

#include <array>

namespace generic::nlp {
namespace {

constexpr std::array<std::string_view, Language::kCount> kNames = {
    "Esperanto", "English", "Russian", "Mandarin", "Spanish", "Portuguese", "Italian", "Bengali", "French",
    "German", "Ukrainian", "Georgian", "Arabic", "Hindi", "Japanese", "Hebrew", "Yiddish", "Polish",
    "Amharic", "Javanese", "Korean", "Bokmal", "Danish", "Swedish", "Finnish", "Turkish", "Dutch",
    "Hungarian", "Czech", "Greek", "Bulgarian", "Belarusian", "Marathi", "Kannada", "Romanian", "Slovene",
    "Croatian", "Serbian", "Macedonian", "Lithuanian", "Latvian", "Estonian", "Tamil", "Vietnamese", "Urdu",
    "Thai", "Gujarati", "Uzbek", "Punjabi", "Azerbaijani", "Indonesian", "Telugu", "Persian", "Malayalam",
    "Oriya", "Burmese", "Nepali", "Sinhalese", "Khmer", "Turkmen", "Akan", "Zulu", "Shona", "Afrikaans",
    "Latin", "Slovak", "Catalan", "Tagalog", "Armenian", "Unknown", "None",
};

// ISO 639-1 codes of the languages in value order ("no" is the one extra
// code, also for Bokmal).
constexpr std::array<std::string_view, 69> kCodes = {
    "eo", "en", "ru", "zh", "es", "pt", "it", "bn", "fr", "de", "uk", "ka", "ar", "hi", "ja", "he", "yi",
    "pl", "am", "jv", "ko", "nb", "da", "sv", "fi", "tr", "nl", "hu", "cs", "el", "bg", "be", "mr", "kn",
    "ro", "sl", "hr", "sr", "mk", "lt", "lv", "et", "ta", "vi", "ur", "th", "gu", "uz", "pa", "az", "id",
    "te", "fa", "ml", "or", "my", "ne", "si", "km", "tk", "ak", "zu", "sn", "af", "la", "sk", "ca", "tl",
    "hy",
};

// ISO 639-3 codes of the languages in value order.
constexpr std::array<std::string_view, 69> kCodes3 = {
    "epo", "eng", "rus", "cmn", "spa", "por", "ita", "ben", "fra", "deu", "ukr", "kat", "ara", "hin",
    "jpn", "heb", "yid", "pol", "amh", "jav", "kor", "nob", "dan", "swe", "fin", "tur", "nld", "hun",
    "ces", "ell", "bul", "bel", "mar", "kan", "ron", "slv", "hrv", "srp", "mkd", "lit", "lav", "est",
    "tam", "vie", "urd", "tha", "guj", "uzb", "pan", "aze", "ind", "tel", "pes", "mal", "ori", "mya",
    "nep", "sin", "khm", "tuk", "aka", "zul", "sna", "afr", "lat", "slk", "cat", "tgl", "hye",
};

// A direct table over the two code letters: 26 x 26 entries, 0xFF for none.
using CodeTable = std::array<uint8_t, 26 * 26>;

constexpr CodeTable make_code_table() {
  CodeTable t{};
  t.fill(0xFF);
  for (size_t i = 0; i < kCodes.size(); ++i) {
    t[static_cast<size_t>(kCodes[i][0] - 'a') * 26 + static_cast<size_t>(kCodes[i][1] - 'a')] =
        static_cast<uint8_t>(i);
  }
  t[static_cast<size_t>('n' - 'a') * 26 + static_cast<size_t>('o' - 'a')] = Language::Bokmal;
  return t;
}

constexpr CodeTable kCodeTable = make_code_table();

}  // namespace

std::optional<Language> Language::from_language_tag(std::string_view tag) {
  const size_t end = tag.find_first_of("-_");
  const std::string_view subtag = tag.substr(0, end);
  if (subtag.size() != 2) return std::nullopt;
  const char a = subtag[0], b = subtag[1];
  if (a < 'a' || a > 'z' || b < 'a' || b > 'z') return std::nullopt;
  const uint8_t v = kCodeTable[static_cast<size_t>(a - 'a') * 26 + static_cast<size_t>(b - 'a')];
  if (v == 0xFF) return std::nullopt;
  return Language(static_cast<Value>(v));
}

std::string_view Language::name() const { return kNames[value_]; }

std::string_view Language::iso639_3() const { return value_ < kCodes3.size() ? kCodes3[value_] : std::string_view(); }

}  // namespace generic::nlp
