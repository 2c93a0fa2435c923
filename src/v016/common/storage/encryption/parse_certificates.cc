#include "v016/common/storage/encryption/parse_certificates.h"

#include <chrono>

#include "generic/crypto/key_error.h"
#include "generic/crypto/pgp/armor/armor.h"
#include "generic/crypto/pgp/key/packets.h"
#include "generic/crypto/smime/certificate.h"

namespace v016::common::storage::encryption {

namespace {

namespace crypto = generic::crypto;
namespace armor = generic::crypto::pgp::armor;
namespace pgp_key = generic::crypto::pgp::key;
namespace sig = generic::crypto::pgp::signature;

constexpr std::string_view kMixed = "Cannot mix OpenPGP and S/MIME certificates";
constexpr std::string_view kBadBase64 = "Failed to decode base64 certificate.";
constexpr std::string_view kNoSuitableKey = "Could not find any suitable keys in OpenPGP public key";

bool is_white_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The position after the LF that ends the line starting at `pos`, or the
// text size when the line runs to the end.
std::size_t after_line(std::string_view text, std::size_t pos) {
  const std::size_t lf = text.find('\n', pos);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard-alphabet base64 in which '=' closes the group in progress and a
// fresh group starts after it; a trailing group of two or three characters
// gives one or two bytes, a single leftover character nothing.
std::optional<std::string> decode_base64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int count = 0;
  const auto flush = [&] {
    if (count == 2) {
      out += static_cast<char>(bits >> 4);
    } else if (count == 3) {
      out += static_cast<char>(bits >> 10);
      out += static_cast<char>((bits >> 2) & 0xFF);
    }
    bits = 0;
    count = 0;
  };
  for (const char c : text) {
    if (c == '=') {
      flush();
      continue;
    }
    const int v = base64_value(c);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  flush();
  return out;
}

// Empty when `der` starts with one X.509 certificate; otherwise what is
// wrong with it.
std::optional<std::string> x509_fault(const std::string& der) {
  std::optional<crypto::KeyError> error;
  crypto::smime::CertificateIter iter(crypto::as_bytes(der), 1, error);
  if (iter.next()) return std::nullopt;
  return std::string(crypto::message(error.value_or(crypto::KeyError::MalformedCertificate)));
}

// The binary packets of the first OpenPGP key block of the text; blocks
// before it that are no OpenPGP blocks are passed over.
std::expected<std::string, crypto::KeyError> first_key_block(std::string_view text) {
  const std::size_t begin = text.find("-----BEGIN ");
  if (begin == std::string_view::npos) return std::unexpected(crypto::KeyError::NoValidKey);
  std::string_view rest = text.substr(begin);
  for (;;) {
    auto block = armor::read_block(rest);
    if (!block) return std::unexpected(block.error());
    if (!*block) return std::unexpected(crypto::KeyError::NoValidKey);
    switch ((*block)->kind) {
      case armor::ArmorKind::PublicKeyBlock: {
        std::string out;
        if (auto decoded = armor::decode_body((*block)->body, out); !decoded) return std::unexpected(decoded.error());
        return out;
      }
      case armor::ArmorKind::PrivateKeyBlock: return std::unexpected(crypto::KeyError::SecretKeyPgp);
      default: rest = (*block)->rest; break;
    }
  }
}

bool is_live(const pgp_key::PublicKey& key, std::optional<std::uint32_t> expiration, std::int64_t now) {
  const std::int64_t created = key.creation_time;
  if (created > now) return false;
  return !expiration || *expiration == 0 || created + static_cast<std::int64_t>(*expiration) > now;
}

bool can_encrypt(std::uint8_t algorithm) { return algorithm != 16 && algorithm != 20; }

bool revoked_by_holder(const std::vector<sig::Signature>& sigs, std::uint8_t type, const pgp_key::PublicKey& primary,
                       const sig::SignedPackets& target, std::int64_t now) {
  for (const sig::Signature& s : sigs) {
    if (s.type == type && pgp_key::matches_primary(s, primary) && sig::verify(s, primary, target, now)) return true;
  }
  return false;
}

// The self-signature that binds the primary key: the direct-key signature
// of a version 6 key; for version 4 that of the primary user ID (flagged
// primary, then newest), else the direct-key signature.
const sig::Signature* primary_binding(const pgp_key::PrimaryEntry& entry, const sig::Signature* direct,
                                      std::int64_t now) {
  const pgp_key::PublicKey& primary = *entry.key;
  if (primary.version == pgp_key::KeyVersion::V6) return direct;
  const sig::Signature* best = nullptr;
  for (const pgp_key::UserIdEntry& uid : entry.user_ids) {
    const sig::SignedPackets target{&primary, uid.id, nullptr};
    const sig::Signature* cert = pgp_key::choose_signature(uid.signatures, 0x10, 0x13, primary, target, now);
    if (cert == nullptr) continue;
    const std::uint32_t cert_time = sig::creation_key_of(*cert);
    bool revoked = false;
    for (const sig::Signature& s : uid.signatures) {
      if (s.type == sig::kCertificationRevocation && sig::creation_key_of(s) >= cert_time &&
          pgp_key::matches_primary(s, primary) && sig::verify(s, primary, target, now)) {
        revoked = true;
        break;
      }
    }
    if (revoked) continue;
    if (best == nullptr) {
      best = cert;
      continue;
    }
    const bool a = cert->subpackets.primary_user_id;
    const bool b = best->subpackets.primary_user_id;
    if ((a && !b) || (a == b && cert_time > sig::creation_key_of(*best))) best = cert;
  }
  return best != nullptr ? best : direct;
}

std::optional<std::uint8_t> flags_of(const sig::Signature& binding, const sig::Signature* direct) {
  if (binding.subpackets.key_flags) return binding.subpackets.key_flags;
  if (direct != nullptr) return direct->subpackets.key_flags;
  return std::nullopt;
}

constexpr std::uint8_t kEncryptCommunications = 0x04;

// Whether the OpenPGP certificate in `text` has a key that may encrypt
// communications at `now`, or the message of the refusal.
std::expected<void, std::string> check_openpgp(std::string_view text, std::int64_t now) {
  const auto undecodable = [](crypto::KeyError e) {
    return std::unexpected("Failed to decode OpenPGP public key: " + std::string(crypto::message(e)));
  };
  auto stream = first_key_block(text);
  if (!stream) return undecodable(stream.error());
  auto primaries = pgp_key::read_packets(crypto::as_bytes(*stream));
  if (!primaries) return undecodable(primaries.error());
  if (primaries->empty()) return undecodable(crypto::KeyError::NoValidKey);
  const pgp_key::PrimaryEntry& entry = primaries->front();
  if (!entry.key) return undecodable(entry.key.error());
  const pgp_key::PublicKey& primary = *entry.key;
  const std::unexpected<std::string> none(std::string{kNoSuitableKey});

  const sig::SignedPackets primary_target{&primary, std::nullopt, nullptr};
  const sig::Signature* direct =
      pgp_key::choose_signature(entry.direct, sig::kDirectKey, sig::kDirectKey, primary, primary_target, now);
  const sig::Signature* binding = primary_binding(entry, direct, now);
  // Without a binding signature for the primary key no key of the
  // certificate is examined.
  if (binding == nullptr) return none;
  std::optional<std::uint32_t> primary_expiration = binding->subpackets.key_expiration;
  if (!primary_expiration && direct != nullptr) primary_expiration = direct->subpackets.key_expiration;
  const bool primary_live = is_live(primary, primary_expiration, now);
  const auto flags = flags_of(*binding, direct);
  if (can_encrypt(primary.algorithm) && flags && (*flags & kEncryptCommunications) != 0 && primary_live &&
      !revoked_by_holder(entry.direct, sig::kKeyRevocation, primary, primary_target, now)) {
    return {};
  }
  if (!primary_live) return none;
  for (const pgp_key::SubkeyEntry& sub : entry.subkeys) {
    if (!sub.key) continue;
    const sig::SignedPackets target{&primary, std::nullopt, &*sub.key};
    const sig::Signature* sub_binding = pgp_key::choose_signature(sub.signatures, sig::kSubkeyBinding,
                                                                  sig::kSubkeyBinding, primary, target, now);
    if (sub_binding == nullptr || !can_encrypt(sub.key->algorithm)) continue;
    const auto sub_flags = flags_of(*sub_binding, direct);
    if (!sub_flags || (*sub_flags & kEncryptCommunications) == 0) continue;
    if (!is_live(*sub.key, sub_binding->subpackets.key_expiration, now)) continue;
    if (revoked_by_holder(sub.signatures, sig::kSubkeyRevocation, primary, target, now)) continue;
    return {};
  }
  return none;
}

}  // namespace

ParseResult parse_certificates_at(std::string_view text, std::int64_t now) {
  std::optional<EncryptionMethod> method;
  std::vector<std::string> certificates;
  const auto absent = [] { return ParseResult(std::optional<ParsedCertificates>()); };
  std::size_t pos = 0;
  while (true) {
    while (pos < text.size() && is_white_space(text[pos])) ++pos;
    if (pos == text.size()) break;
    if (text[pos] != '-') return absent();
    const std::size_t start = pos;
    const std::size_t body_start = after_line(text, pos);
    std::string label;
    for (std::size_t i = pos; i < text.size() && text[i] != '\n'; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x80) return absent();
      if (c == '-') continue;
      label += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    }
    if (label.empty()) break;

    std::optional<EncryptionMethod> kind;
    if (label.find("CERTIFICATE") != std::string::npos) {
      kind = EncryptionMethod::Smime;
    } else if (label.find("PGP") != std::string::npos) {
      kind = EncryptionMethod::OpenPgp;
    }
    // The END line: the first line after the BEGIN line holding '-'.
    std::size_t end_line = body_start;
    while (end_line < text.size()) {
      const std::size_t next = after_line(text, end_line);
      if (text.substr(end_line, next - end_line).find('-') != std::string_view::npos) break;
      end_line = next;
    }
    const std::size_t block_end = end_line < text.size() ? after_line(text, end_line) : text.size();
    if (!kind) {
      pos = block_end;
      continue;
    }
    if (method && *method != *kind) return std::unexpected(std::string(kMixed));

    std::string base64;
    for (const char c : text.substr(body_start, end_line - body_start)) {
      if (!is_white_space(c)) base64 += c;
    }
    auto decoded = decode_base64(base64);
    if (!decoded) return std::unexpected(std::string(kBadBase64));
    if (*kind == EncryptionMethod::Smime) {
      if (auto fault = x509_fault(*decoded)) return std::unexpected("Failed to decode X509 certificate: " + *fault);
      certificates.push_back(std::move(*decoded));
    } else {
      if (auto checked = check_openpgp(text, now); !checked) return std::unexpected(checked.error());
      certificates.emplace_back(text.substr(start, block_end - start));
    }
    method = kind;
    pos = block_end;
  }
  if (certificates.empty()) return absent();
  return std::optional<ParsedCertificates>(ParsedCertificates{*method, std::move(certificates)});
}

ParseResult parse_certificates(std::string_view text) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return parse_certificates_at(text, now < 0 ? 0 : now);
}

}  // namespace v016::common::storage::encryption
