// The language of a text for full-text search, one byte: 69 languages, then
// Unknown and None. Both server versions use the same values.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace generic::nlp {

class Language {
 public:
  enum Value : uint8_t {
    Esperanto, English, Russian, Mandarin, Spanish, Portuguese, Italian, Bengali, French, German,
    Ukrainian, Georgian, Arabic, Hindi, Japanese, Hebrew, Yiddish, Polish, Amharic, Javanese,
    Korean, Bokmal, Danish, Swedish, Finnish, Turkish, Dutch, Hungarian, Czech, Greek,
    Bulgarian, Belarusian, Marathi, Kannada, Romanian, Slovene, Croatian, Serbian, Macedonian, Lithuanian,
    Latvian, Estonian, Tamil, Vietnamese, Urdu, Thai, Gujarati, Uzbek, Punjabi, Azerbaijani,
    Indonesian, Telugu, Persian, Malayalam, Oriya, Burmese, Nepali, Sinhalese, Khmer, Turkmen,
    Akan, Zulu, Shona, Afrikaans, Latin, Slovak, Catalan, Tagalog, Armenian, Unknown,
    None,
  };
  static constexpr std::size_t kCount = 71;

  constexpr Language(Value v) : value_(v) {}  // NOLINT: implicit, like an enum
  constexpr Value value() const { return value_; }

  // The language whose ISO 639-1 code is the tag's language subtag (the text
  // before the first "-" or "_"), compared case-sensitively; nothing for any
  // other tag. Never Unknown or None.
  static std::optional<Language> from_language_tag(std::string_view tag);

  // The ISO 639-3 code ("eng", "cmn", "pes" ...); empty for Unknown and
  // None.
  std::string_view iso639_3() const;

  // The diagnostic text form: the value's name.
  std::string_view name() const;

  friend constexpr bool operator==(Language, Language) = default;

 private:
  Value value_;
};

}  // namespace generic::nlp

template <>
struct fmt::formatter<generic::nlp::Language> : fmt::formatter<std::string_view> {
  auto format(generic::nlp::Language l, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(l.name(), ctx);
  }
};
