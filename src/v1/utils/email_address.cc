// Address normalising in one pass over the code points, the domain check
// over the public suffix list, and the UTS #46 conversion of
// internationalised domains.
#include "v1/utils/email_address.h"

#include <libpsl.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

#include "v1/utils/public_suffix.h"

namespace v1::utils {
namespace {

bool email_is_white_space(UChar32 c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

bool email_is_alphanumeric(UChar32 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (u_isUAlphabetic(c)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool email_is_local_special(UChar32 c) {
  constexpr std::string_view kSpecials = "!#$%&'*+-/=?^_`{|}~";
  return c < 0x80 && kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

// Appends the full lower-case mapping of `c` as UTF-8.
void email_append_lower(std::string& out, UChar32 c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return;
  }
  std::array<UChar, 2> source{};
  int32_t length = 0;
  U16_APPEND_UNSAFE(source.data(), length, c);
  std::array<UChar, 16> lower{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToLower(lower.data(), lower.size(), source.data(), length, "", &status);
  if (U_FAILURE(status)) return;
  for (int32_t i = 0; i < n;) {
    UChar32 mapped = 0;
    U16_NEXT(lower.data(), i, n, mapped);
    std::array<char, 4> bytes{};
    int32_t m = 0;
    U8_APPEND_UNSAFE(bytes.data(), m, mapped);
    out.append(bytes.data(), static_cast<std::size_t>(m));
  }
}

void email_append_code_point(std::string& out, UChar32 c) {
  std::array<char, 4> bytes{};
  int32_t m = 0;
  U8_APPEND_UNSAFE(bytes.data(), m, c);
  out.append(bytes.data(), static_cast<std::size_t>(m));
}

// The UTS #46 ASCII form of a domain; none on any conversion error.
std::optional<std::string> email_domain_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                     static_cast<int32_t>(out.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    info = UIDNA_INFO_INITIALIZER;
    out.assign(static_cast<std::size_t>(n), '\0');
    n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
  }
  uidna_close(idna);
  if (U_FAILURE(status) || info.errors != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// What the last accepted character was; white space leaves it unchanged.
enum class EmailLast : uint8_t { None, Dot, Alphanumeric, Other };

}  // namespace

bool local_domain_suffix(std::string_view label) {
  switch (label.size()) {
    case 3: return label == "lan";
    case 4: return label == "test" || label == "home" || label == "corp";
    case 5: return label == "local";
    case 7: return label == "private";
    case 8: return label == "internal" || label == "intranet";
    case 9: return label == "localhost";
    case 11: return label == "localdomain";
    default: return false;
  }
}

bool is_valid_domain(std::string_view domain) {
  const std::size_t last_dot = domain.rfind('.');
  if (last_dot != std::string_view::npos) {
    const std::string name(domain);
    const psl_ctx_t* list = public_suffix_list();
    const char* suffix = list != nullptr ? psl_unregistrable_domain(list, name.c_str()) : nullptr;
    if (suffix != nullptr && psl_is_public_suffix2(list, suffix, PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE)) return true;
  }
  if (local_domain_suffix(domain)) return true;
  return last_dot != std::string_view::npos && local_domain_suffix(domain.substr(last_dot + 1));
}

std::optional<std::string> sanitize_email(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  EmailLast last = EmailLast::None;
  bool in_domain = false;
  bool non_ascii_domain = false;
  std::size_t domain_start = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return std::nullopt;  // not UTF-8
    if (email_is_white_space(c)) continue;
    if (!in_domain) {
      if (email_is_local_special(c)) {
        out.push_back(static_cast<char>(c));
        last = EmailLast::Other;
      } else if (c == '.') {
        if (last == EmailLast::None || last == EmailLast::Dot) return std::nullopt;
        out.push_back('.');
        last = EmailLast::Dot;
      } else if (c == '@') {
        if (last == EmailLast::None || last == EmailLast::Dot) return std::nullopt;
        out.push_back('@');
        in_domain = true;
        domain_start = out.size();
        last = EmailLast::None;
      } else if (u_isUUppercase(c)) {
        email_append_lower(out, c);
        last = EmailLast::Alphanumeric;
      } else if (email_is_alphanumeric(c)) {
        email_append_code_point(out, c);
        last = EmailLast::Alphanumeric;
      } else {
        return std::nullopt;
      }
      continue;
    }
    if (c >= 0x80) non_ascii_domain = true;
    if (c == '-' || c == '_') {
      if (last == EmailLast::None || last == EmailLast::Dot) return std::nullopt;
      out.push_back(static_cast<char>(c));
      last = EmailLast::Other;
    } else if (c == '.') {
      if (last != EmailLast::Alphanumeric) return std::nullopt;
      out.push_back('.');
      last = EmailLast::Dot;
    } else if (u_isUUppercase(c)) {
      email_append_lower(out, c);
      last = EmailLast::Alphanumeric;
    } else if (email_is_alphanumeric(c)) {
      email_append_code_point(out, c);
      last = EmailLast::Alphanumeric;
    } else {
      return std::nullopt;
    }
  }
  if (!in_domain || last != EmailLast::Alphanumeric) return std::nullopt;
  const std::string_view domain = std::string_view(out).substr(domain_start);
  if (!non_ascii_domain) {
    if (!is_valid_domain(domain)) return std::nullopt;
    return out;
  }
  auto ascii = email_domain_to_ascii(domain);
  if (!ascii || !is_valid_domain(*ascii)) return std::nullopt;
  out.resize(domain_start);
  out += *ascii;
  return out;
}

}  // namespace v1::utils
