#include "generic/nlp/detect.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include <textcat.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace generic::nlp {
namespace {

constexpr std::size_t kMaxCharacters = 2048;

// The characters of UTF-8 text (a malformed sequence as U+FFFD) and the byte
// length of the first kMaxCharacters of them.
struct Decoded {
  std::u32string characters;
  std::size_t bytes = 0;
};

Decoded decode(std::string_view text) {
  Decoded out;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  // A character takes at most four bytes: no more are ever read.
  const auto size = static_cast<std::int32_t>(std::min(text.size(), 4 * kMaxCharacters));
  std::int32_t pos = 0;
  while (pos < size && out.characters.size() < kMaxCharacters) {
    UChar32 c;
    U8_NEXT(s, pos, size, c);
    out.characters.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  out.bytes = static_cast<std::size_t>(pos);
  return out;
}

// The language of one of exttextcat's category names ("en--utf8",
// "zh-CN-utf8", "az-cyrillic-utf8", "haw-utf8").
std::optional<Language> fingerprint_language(std::string_view name) {
  if (name.starts_with("sh-")) return Language::Serbian;
  return Language::from_language_tag(name);
}

// The first of our languages among the bracketed candidates of a
// classification ("[nds--utf8][de--utf8]"); nothing for "UNKNOWN", "SHORT".
std::optional<Language> first_known(std::string_view result) {
  while (result.starts_with('[')) {
    const std::size_t close = result.find(']');
    if (close == std::string_view::npos) break;
    if (auto language = fingerprint_language(result.substr(1, close - 1))) return language;
    result.remove_prefix(close + 1);
  }
  return std::nullopt;
}

// The script most of the letters belong to, kana with Han counted as
// USCRIPT_JAPANESE; -1 for none.
int main_script(const std::u32string& text) {
  std::map<int, std::size_t> counts;
  for (char32_t c : text) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
      continue;
    ++counts[script];
  }
  const std::size_t kana = counts[USCRIPT_HIRAGANA] + counts[USCRIPT_KATAKANA];
  if (kana > 0) {
    counts[USCRIPT_JAPANESE] = kana + counts[USCRIPT_HAN];
    counts.erase(USCRIPT_HIRAGANA);
    counts.erase(USCRIPT_KATAKANA);
    counts.erase(USCRIPT_HAN);
  }
  int top = -1;
  std::size_t top_count = 0;
  for (const auto& [script, count] : counts)
    if (count > top_count) {
      top = script;
      top_count = count;
    }
  return top;
}

const LanguageDetector& shared_detector() {
  static const LanguageDetector detector{std::string(kFingerprintDirectory)};
  return detector;
}

}  // namespace

LanguageDetector::LanguageDetector(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory.push_back('/');
  handle_ = special_textcat_Init((directory + "fpdb.conf").c_str(), directory.c_str());
}

LanguageDetector::~LanguageDetector() {
  if (handle_ != nullptr) textcat_Done(handle_);
}

std::optional<Language> LanguageDetector::detect(std::string_view input) const {
  const Decoded text = decode(input);
  const int top = main_script(text.characters);
  if (top < 0) return std::nullopt;
  switch (static_cast<UScriptCode>(top)) {
    case USCRIPT_LATIN:
    case USCRIPT_CYRILLIC:
    case USCRIPT_ARABIC:
    case USCRIPT_DEVANAGARI:
    case USCRIPT_HEBREW: {
      if (handle_ == nullptr) return std::nullopt;
      const std::lock_guard lock(mutex_);
      const char* result = textcat_Classify(handle_, input.data(), text.bytes);
      return result == nullptr ? std::nullopt : first_known(result);
    }
    case USCRIPT_HAN: return Language::Mandarin;
    case USCRIPT_JAPANESE: return Language::Japanese;
    case USCRIPT_HANGUL: return Language::Korean;
    case USCRIPT_GREEK: return Language::Greek;
    case USCRIPT_BENGALI: return Language::Bengali;
    case USCRIPT_GEORGIAN: return Language::Georgian;
    case USCRIPT_ETHIOPIC: return Language::Amharic;
    case USCRIPT_GUJARATI: return Language::Gujarati;
    case USCRIPT_GURMUKHI: return Language::Punjabi;
    case USCRIPT_KANNADA: return Language::Kannada;
    case USCRIPT_MALAYALAM: return Language::Malayalam;
    case USCRIPT_TAMIL: return Language::Tamil;
    case USCRIPT_TELUGU: return Language::Telugu;
    case USCRIPT_ORIYA: return Language::Oriya;
    case USCRIPT_MYANMAR: return Language::Burmese;
    case USCRIPT_SINHALA: return Language::Sinhalese;
    case USCRIPT_KHMER: return Language::Khmer;
    case USCRIPT_THAI: return Language::Thai;
    case USCRIPT_ARMENIAN: return Language::Armenian;
    case USCRIPT_JAVANESE: return Language::Javanese;
    default: return std::nullopt;
  }
}

std::optional<Language> detect_language(std::string_view text) { return shared_detector().detect(text); }

bool language_fingerprints_loaded() { return shared_detector().loaded(); }

}  // namespace generic::nlp
