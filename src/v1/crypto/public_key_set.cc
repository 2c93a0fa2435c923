#include "v1/crypto/public_key_set.h"

#include <algorithm>

#include "generic/crypto/pgp/armor/armor.h"
#include "platform/codec/base64.h"
#include "v1/crypto/pgp/key/parse_public_keys.h"
#include "v1/crypto/smime/parse_certificates.h"

namespace v1::crypto {

namespace {

// Lenient base64 of a key text: line breaks (LF or CR LF) and white space
// anywhere are skipped, padding may be missing and trailing padding or
// white space is tolerated. None when anything else is found.
std::optional<std::string> decode_key_base64(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (!pgp::armor::is_white_space(c)) compact += c;
  }
  while (!compact.empty() && compact.back() == '=') compact.pop_back();
  std::string out;
  out.reserve((text.size() + 3) / 4 * 3);
  auto decoded = platform::codec::base64_decode(compact);
  if (!decoded) return std::nullopt;
  out += *decoded;
  return out;
}

}  // namespace

bool PublicKeySet::has_warning(PublicKeyWarning w) const {
  return std::find(warnings.begin(), warnings.end(), w) != warnings.end();
}

void PublicKeySet::add_warning(PublicKeyWarning w) {
  if (!has_warning(w)) warnings.push_back(w);
}

std::expected<PublicKeySet, KeyError> PublicKeySet::parse_text(std::string_view text, std::int64_t now) {
  const std::string_view trimmed = pgp::armor::trim_white_space(text);
  if (trimmed.size() >= 5 && trimmed.starts_with("-----")) return parse(as_bytes(trimmed), now);
  const auto decoded = decode_key_base64(trimmed);
  if (decoded && !decoded->empty()) return parse(as_bytes(*decoded), now);
  return parse(as_bytes(trimmed), now);
}

std::expected<PublicKeySet, KeyError> PublicKeySet::parse(Bytes data, std::int64_t now) {
  const std::string_view text = as_text(data);
  const std::string_view from = pgp::armor::trim_leading_white_space(text);
  if (from.empty()) return std::unexpected(KeyError::NoValidKey);
  const char first = from.front();
  if (first == '-') {
    if (from.size() >= 15 && from.starts_with("-----BEGIN PGP ")) return pgp::key::parse_public_keys(data, now);
    return smime::parse_certificates(data, now);
  }
  if (static_cast<std::uint8_t>(first) == 0x30) return smime::parse_certificates(data, now);
  return pgp::key::parse_public_keys(data, now);
}

}  // namespace v1::crypto
