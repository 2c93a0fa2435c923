// The language detector: the language a text is most likely written in.
//
// The script most of the text's letters belong to decides first: a script
// of one language among ours gives it (Han: Mandarin, Han with kana:
// Japanese, Hangul: Korean, Greek, Bengali, Georgian, Ethiopic: Amharic,
// Gujarati, Gurmukhi: Punjabi, Kannada, Malayalam, Tamil, Telugu, Oriya,
// Myanmar: Burmese, Sinhala, Khmer, Thai, Armenian, Javanese). A text in
// Latin, Cyrillic, Arabic, Devanagari or Hebrew letters (its first 2048
// characters) is classified by Debian's exttextcat library against the
// character n-gram fingerprints of its data package: of the candidates it
// names, best first, the first that is one of our languages is the answer
// ("sh", its Latin-letter Serbian, is Serbian). Its "UNKNOWN" and "SHORT"
// answers, and candidates that are none of our languages (Scots, Low German,
// Asturian ...), give nothing. exttextcat has no fingerprint for Javanese
// and Shona, so a Latin-letter text of either is never named.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "generic/nlp/language.h"

namespace generic::nlp {

// Where the data package (libexttextcat-data) installs the fingerprints;
// its "fpdb.conf" lists them with names relative to this folder.
inline constexpr std::string_view kFingerprintDirectory = "/usr/share/libexttextcat/";

// Nothing for a text without letters of a script the detector knows (an
// empty text, digits and punctuation only, an unknown script), and for one
// the classifier cannot name. Uses the fingerprints of
// kFingerprintDirectory, loaded on the first call; without them (the data
// package missing: exttextcat writes which file it could not open to the
// standard error) the scripts of several languages give nothing.
std::optional<Language> detect_language(std::string_view text);

// Whether detect_language has its fingerprints.
bool language_fingerprints_loaded();

// The detector over the fingerprints listed in a folder's "fpdb.conf". One
// detector may be used from several threads at once.
class LanguageDetector {
 public:
  explicit LanguageDetector(std::string directory);
  ~LanguageDetector();
  LanguageDetector(const LanguageDetector&) = delete;
  LanguageDetector& operator=(const LanguageDetector&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  std::optional<Language> detect(std::string_view text) const;

 private:
  void* handle_;
  mutable std::mutex mutex_;  // exttextcat keeps its answer in the handle
};

}  // namespace generic::nlp
