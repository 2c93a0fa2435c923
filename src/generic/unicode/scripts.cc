#include "generic/unicode/scripts.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace generic::unicode {
namespace {

// Calls `f` with each code point of `text`; ill-formed bytes give U+FFFD.
template <class F>
void for_each_code_point(std::string_view text, F f) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    f(c < 0 ? 0xFFFD : c);
  }
}

// The augmented script set of `c`, sorted; nothing for a character of every
// script (Common, Inherited).
std::optional<std::vector<int>> script_set(UChar32 c) {
  std::array<UScriptCode, 64> codes{};
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n = uscript_getScriptExtensions(c, codes.data(), static_cast<std::int32_t>(codes.size()), &status);
  if (U_FAILURE(status) || n <= 0) return std::nullopt;
  std::vector<int> set;
  for (std::int32_t i = 0; i < n; ++i) {
    const UScriptCode code = codes[static_cast<std::size_t>(i)];
    if (code == USCRIPT_COMMON || code == USCRIPT_INHERITED) return std::nullopt;
    set.push_back(code);
    if (code == USCRIPT_HAN || code == USCRIPT_BOPOMOFO) set.push_back(USCRIPT_HAN_WITH_BOPOMOFO);
    if (code == USCRIPT_HAN || code == USCRIPT_HIRAGANA || code == USCRIPT_KATAKANA) set.push_back(USCRIPT_JAPANESE);
    if (code == USCRIPT_HAN || code == USCRIPT_HANGUL) set.push_back(USCRIPT_KOREAN);
  }
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

struct SpoofCloser {
  void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

const USpoofChecker* spoof_checker() {
  static const std::unique_ptr<USpoofChecker, SpoofCloser> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, SpoofCloser> opened(uspoof_open(&status));
    if (U_FAILURE(status)) opened.reset();
    return opened;
  }();
  return checker.get();
}

bool is_ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string utf8_of(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

bool is_mixed_script(std::string_view text) {
  bool seen = false;
  std::vector<int> common;
  for_each_code_point(text, [&](UChar32 c) {
    if (c < 0x80) return;
    auto set = script_set(c);
    if (!set) return;
    if (!seen) {
      common = std::move(*set);
      seen = true;
      return;
    }
    std::vector<int> both;
    std::set_intersection(common.begin(), common.end(), set->begin(), set->end(), std::back_inserter(both));
    common = std::move(both);
  });
  return seen && common.empty();
}

std::string skeleton(std::string_view text) {
  const std::string input = platform::text::lossy_utf8(text);
  const USpoofChecker* checker = spoof_checker();
  if (checker == nullptr) return input;
  UErrorCode status = U_ZERO_ERROR;
  std::string out(input.size() * 3 + 16, '\0');
  std::int32_t n = uspoof_getSkeletonUTF8(checker, 0, input.data(), static_cast<std::int32_t>(input.size()), out.data(),
                                          static_cast<std::int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(n), '\0');
    n = uspoof_getSkeletonUTF8(checker, 0, input.data(), static_cast<std::int32_t>(input.size()), out.data(),
                               static_cast<std::int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return input;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string cure(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* folded = icu::Normalizer2::getNFKCCasefoldInstance(status);
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return platform::text::ascii_lowercase(platform::text::lossy_utf8(text));
  std::string out;
  out.reserve(text.size());
  for_each_code_point(text, [&](UChar32 c) {
    if (c < 0x80) {
      out.push_back(platform::text::ascii_lower(static_cast<char>(c)));
      return;
    }
    UErrorCode s = U_ZERO_ERROR;
    const icu::UnicodeString compatible = folded->normalize(icu::UnicodeString(c), s);
    std::string form = U_SUCCESS(s) ? utf8_of(compatible) : utf8_of(icu::UnicodeString(c));
    if (is_ascii(form)) {
      out += form;
      return;
    }
    if (std::string prototype = platform::text::ascii_lowercase(skeleton(form)); is_ascii(prototype)) {
      out += prototype;
      return;
    }
    s = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(form), s);
    if (U_SUCCESS(s)) {
      icu::UnicodeString bare;
      for (std::int32_t i = 0; i < decomposed.length();) {
        const UChar32 d = decomposed.char32At(i);
        i += U16_LENGTH(d);
        if (u_charType(d) != U_NON_SPACING_MARK) bare.append(d);
      }
      if (std::string plain = utf8_of(bare); is_ascii(plain)) {
        out += plain;
        return;
      }
    }
    out += form;
  });
  return out;
}

}  // namespace generic::unicode
