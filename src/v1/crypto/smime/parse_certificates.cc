#include "v1/crypto/smime/parse_certificates.h"

#include <algorithm>

#include "generic/crypto/pgp/armor/armor.h"
#include "generic/crypto/verify.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v1/crypto/rsa_key.h"

namespace v1::crypto::smime {

namespace {

using der::Reader;

constexpr std::uint8_t kOidRsaEncryption[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
constexpr std::uint8_t kOidRsaesOaep[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x07};
constexpr std::uint8_t kOidMgf1[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x08};
constexpr std::uint8_t kOidEcPublicKey[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
constexpr std::uint8_t kOidP256[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
constexpr std::uint8_t kOidP384[] = {0x2B, 0x81, 0x04, 0x00, 0x22};
constexpr std::uint8_t kOidP521[] = {0x2B, 0x81, 0x04, 0x00, 0x23};
constexpr std::uint8_t kOidBrainpoolPrefix[] = {0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01};
constexpr std::uint8_t kOidX25519[] = {0x2B, 0x65, 0x6E};
constexpr std::uint8_t kOidX448[] = {0x2B, 0x65, 0x6F};
constexpr std::uint8_t kOidEdwardsArc[] = {0x2B, 0x65};
constexpr std::uint8_t kOidMlKem512[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x04, 0x01};
constexpr std::uint8_t kOidMlKem768[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x04, 0x02};
constexpr std::uint8_t kOidMlKem1024[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x04, 0x03};
constexpr std::uint8_t kOidSha1[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
constexpr std::uint8_t kOidSha256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
constexpr std::uint8_t kOidSha384[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02};
constexpr std::uint8_t kOidSha512[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03};
constexpr std::uint8_t kOidSha224[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x04};
constexpr std::uint8_t kOidAes128Cbc[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x02};
constexpr std::uint8_t kOidAes192Cbc[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x16};
constexpr std::uint8_t kOidAes256Cbc[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2A};
constexpr std::uint8_t kOidAes128Gcm[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x06};
constexpr std::uint8_t kOidAes192Gcm[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x1A};
constexpr std::uint8_t kOidAes256Gcm[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2E};
constexpr std::uint8_t kOidChaCha20Poly1305[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x10, 0x03, 0x12};
constexpr std::uint8_t kOidAnyExtendedKeyUsage[] = {0x55, 0x1D, 0x25, 0x00};
constexpr std::uint8_t kOidEmailProtection[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x04};
constexpr std::uint8_t kOidEmailAddress[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x01};
constexpr std::uint8_t kOidSmtpUtf8MailboxName[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x08, 0x09};

bool is_oid(Bytes oid, std::span<const std::uint8_t> known) { return bytes_equal(oid, known); }

enum class KnownHash { Sha1, Sha224, Sha256, Sha384, Sha512, Unknown };

KnownHash hash_of_oid(Bytes oid) {
  if (is_oid(oid, kOidSha1)) return KnownHash::Sha1;
  if (is_oid(oid, kOidSha224)) return KnownHash::Sha224;
  if (is_oid(oid, kOidSha256)) return KnownHash::Sha256;
  if (is_oid(oid, kOidSha384)) return KnownHash::Sha384;
  if (is_oid(oid, kOidSha512)) return KnownHash::Sha512;
  return KnownHash::Unknown;
}

// A hash AlgorithmIdentifier: the OID, with at most one parameters element
// that must be the last element.
std::expected<KnownHash, KeyError> read_hash_identifier(Bytes explicit_content) {
  Reader outer(explicit_content);
  auto seq = outer.expect_sequence();
  if (!seq || !outer.empty()) return std::unexpected(KeyError::MalformedCertificate);
  auto id = read_algorithm_identifier(*seq);
  if (!id) return std::unexpected(KeyError::MalformedCertificate);
  return hash_of_oid(id->oid);
}

std::expected<OaepHash, KeyError> read_oaep_parameters(const std::optional<der::Element>& parameters) {
  if (!parameters || parameters->tag != der::kSequence) return OaepHash::Sha1;
  Reader r(parameters->content);
  KnownHash hash = KnownHash::Sha1;
  KnownHash mgf_hash = KnownHash::Sha1;
  auto hash_func = r.optional_tag(0xA0);
  if (!hash_func) return std::unexpected(KeyError::MalformedCertificate);
  if (*hash_func) {
    auto h = read_hash_identifier((*hash_func)->content);
    if (!h) return std::unexpected(h.error());
    hash = *h;
  }
  auto mask_gen = r.optional_tag(0xA1);
  if (!mask_gen) return std::unexpected(KeyError::MalformedCertificate);
  if (*mask_gen) {
    Reader m((*mask_gen)->content);
    auto seq = m.expect_sequence();
    if (!seq || !m.empty()) return std::unexpected(KeyError::MalformedCertificate);
    auto id = read_algorithm_identifier(*seq);
    if (!id) return std::unexpected(KeyError::MalformedCertificate);
    if (!is_oid(id->oid, kOidMgf1)) return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
    if (!id->parameters || id->parameters->tag != der::kSequence) return std::unexpected(KeyError::MalformedCertificate);
    auto mgf_id = read_algorithm_identifier(id->parameters->content);
    if (!mgf_id) return std::unexpected(KeyError::MalformedCertificate);
    mgf_hash = hash_of_oid(mgf_id->oid);
  }
  auto p_source = r.optional_tag(0xA2);
  if (!p_source) return std::unexpected(KeyError::MalformedCertificate);
  if (*p_source) return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
  if (hash != mgf_hash) return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
  switch (hash) {
    case KnownHash::Sha1: return OaepHash::Sha1;
    case KnownHash::Sha256: return OaepHash::Sha256;
    case KnownHash::Sha384: return OaepHash::Sha384;
    case KnownHash::Sha512: return OaepHash::Sha512;
    default: return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
  }
}

struct Examined {
  RecipientKey key;
  bool weak = false;
};

std::expected<Examined, KeyError> examine_key(const Certificate& cert) {
  const Bytes oid = cert.algorithm.oid;
  const Bytes key = cert.public_key;
  if (is_oid(oid, kOidX448)) {
    if (key.size() != 56) return std::unexpected(KeyError::InvalidPublicKey);
    return Examined{X448RecipientKey{std::string(as_text(key))}};
  }
  if (is_oid(oid, kOidX25519)) {
    if (key.size() != 32) return std::unexpected(KeyError::InvalidPublicKey);
    return Examined{X25519RecipientKey{std::string(as_text(key))}};
  }
  if (oid.size() >= 2 && bytes_equal(oid.first(2), kOidEdwardsArc)) {
    return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
  }
  if (is_oid(oid, kOidEcPublicKey)) {
    const auto& params = cert.algorithm.parameters;
    if (!params) return std::unexpected(KeyError::MalformedCertificate);
    const Bytes curve = params->content;
    SmimeCurve c;
    const char* group;
    if (params->tag == der::kOid && is_oid(curve, kOidP256)) {
      c = SmimeCurve::P256;
      group = "P-256";
    } else if (params->tag == der::kOid && is_oid(curve, kOidP384)) {
      c = SmimeCurve::P384;
      group = "P-384";
    } else if (params->tag == der::kOid && is_oid(curve, kOidP521)) {
      c = SmimeCurve::P521;
      group = "P-521";
    } else if (curve.size() >= 8 && bytes_equal(curve.first(8), kOidBrainpoolPrefix)) {
      return std::unexpected(KeyError::UnsupportedCurve);
    } else {
      return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
    }
    static constexpr std::size_t kPointSizes[] = {65, 97, 133};
    if (key.size() != kPointSizes[static_cast<int>(c)] || !ec_public_key(group, key)) {
      return std::unexpected(KeyError::InvalidPublicKey);
    }
    return Examined{EcRecipientKey{c, std::string(as_text(key))}};
  }
  const auto mlkem = [&](MlKemParameterSet set) -> std::expected<Examined, KeyError> {
    if (!mlkem_public_key_valid(set, key)) return std::unexpected(KeyError::InvalidPublicKey);
    return Examined{MlKemRecipientKey{set, std::string(as_text(key))}};
  };
  if (is_oid(oid, kOidMlKem512)) return mlkem(MlKemParameterSet::MlKem512);
  if (is_oid(oid, kOidMlKem768)) return mlkem(MlKemParameterSet::MlKem768);
  if (is_oid(oid, kOidMlKem1024)) return mlkem(MlKemParameterSet::MlKem1024);
  const bool oaep = is_oid(oid, kOidRsaesOaep);
  if (oaep || is_oid(oid, kOidRsaEncryption)) {
    std::optional<OaepHash> oaep_hash;
    if (oaep) {
      auto h = read_oaep_parameters(cert.algorithm.parameters);
      if (!h) return std::unexpected(h.error());
      oaep_hash = *h;
    }
    Reader outer(key);
    auto seq = outer.expect_sequence();
    if (!seq) return std::unexpected(KeyError::MalformedCertificate);
    Reader ints(*seq);
    auto n = ints.expect_tag(der::kInteger);
    auto e = n ? ints.expect_tag(der::kInteger) : n;
    if (!n || !e) return std::unexpected(KeyError::MalformedCertificate);
    auto handle = build_rsa_public_key(*n, *e);
    if (!handle) return std::unexpected(KeyError::RsaKeySize);
    const bool weak = EVP_PKEY_get_bits(handle->get()) < 3072;
    return Examined{RsaRecipientKey{*handle, oaep_hash}, weak};
  }
  return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
}

std::optional<KeyError> check_key_usage(const Certificate& cert, const RecipientKey& key) {
  if (!cert.key_usage) return std::nullopt;
  const der::KeyUsage u = *cert.key_usage;
  bool allowed;
  if (std::holds_alternative<RsaRecipientKey>(key)) {
    allowed = u.has(der::KeyUsage::kKeyEncipherment) ||
              (std::get<RsaRecipientKey>(key).oaep_hash && u.has(der::KeyUsage::kDataEncipherment));
  } else if (std::holds_alternative<MlKemRecipientKey>(key)) {
    allowed = u.has(der::KeyUsage::kKeyEncipherment);
  } else {
    allowed = u.has(der::KeyUsage::kKeyAgreement);
    if (allowed && u.has(der::KeyUsage::kEncipherOnly) && !u.has(der::KeyUsage::kDecipherOnly)) {
      return KeyError::EncipherOnly;
    }
  }
  if (allowed) return std::nullopt;
  if (u.has(der::KeyUsage::kDigitalSignature) || u.has(der::KeyUsage::kNonRepudiation)) return KeyError::SignatureOnly;
  return KeyError::UnsupportedEncryptionAlgorithm;
}

bool allows_email(Bytes eku) {
  Reader r(eku);
  while (!r.empty()) {
    auto oid = r.expect_tag(der::kOid);
    if (!oid) return false;
    if (is_oid(*oid, kOidAnyExtendedKeyUsage) || is_oid(*oid, kOidEmailProtection)) return true;
  }
  return false;
}

void add_email(std::vector<std::string>& list, Bytes value) {
  const std::string_view text = as_text(value);
  if (!platform::text::is_valid_utf8(text)) return;
  for (const std::string& have : list) {
    if (platform::text::equal_ignoring_ascii_case(have, text)) return;
  }
  list.emplace_back(text);
}

void collect_emails(const Certificate& cert, std::vector<std::string>& out) {
  if (cert.subject_alt_name) {
    Reader names(*cert.subject_alt_name);
    while (!names.empty()) {
      auto name = names.next();
      if (!name) break;
      if (name->tag == 0x81) {
        add_email(out, name->content);
      } else if (name->tag == 0xA0) {
        Reader other(name->content);
        auto type = other.expect_tag(der::kOid);
        if (!type || !is_oid(*type, kOidSmtpUtf8MailboxName)) continue;
        auto value = other.expect_tag(0xA0);
        if (!value) continue;
        Reader v(*value);
        auto utf8 = v.expect_tag(der::kUtf8String);
        if (utf8) add_email(out, *utf8);
      }
    }
  }
  Reader subject(cert.subject);
  auto rdns = subject.expect_sequence();
  if (!rdns) return;
  Reader sets(*rdns);
  while (!sets.empty()) {
    auto set = sets.expect_tag(der::kSet);
    if (!set) return;
    Reader attributes(*set);
    while (!attributes.empty()) {
      auto attribute = attributes.expect_sequence();
      if (!attribute) return;
      Reader a(*attribute);
      auto type = a.expect_tag(der::kOid);
      auto value = type ? a.next() : std::expected<der::Element, der::Error>(std::unexpected(der::Error::Truncated));
      if (type && value && is_oid(*type, kOidEmailAddress)) add_email(out, value->content);
    }
  }
}

std::string issuer_and_serial(const Certificate& cert) {
  const std::size_t serial_size = der::header_size(cert.serial.size()) + cert.serial.size();
  const std::size_t content = cert.issuer.size() + serial_size;
  std::string out;
  out.reserve(der::header_size(content) + content);
  der::write_header(out, der::kSequence, content);
  out.append(as_text(cert.issuer));
  der::write_header(out, der::kInteger, cert.serial.size());
  out.append(as_text(cert.serial));
  return out;
}

// The DER of the input: PEM blocks decoded, or the input itself.
std::expected<std::string, KeyError> collect_der(Bytes input) {
  const std::string_view text = as_text(input);
  const std::string_view trimmed = pgp::armor::trim_leading_white_space(text);
  if (!trimmed.starts_with("-----BEGIN ")) return std::string(text);
  std::string out;
  out.reserve(input.size() / 4 * 3);
  std::string_view rest = trimmed;
  for (;;) {
    auto block = pgp::armor::read_block(rest);
    if (!block) return std::unexpected(block.error());
    if (!*block) break;
    const std::string_view label = (*block)->label;
    if (label == "CERTIFICATE" || label == "X509 CERTIFICATE" || label == "TRUSTED CERTIFICATE") {
      auto decoded = pgp::armor::decode_body((*block)->body, out);
      if (!decoded) return std::unexpected(decoded.error());
    } else if (label.size() >= 11 && label.ends_with("PRIVATE KEY")) {
      return std::unexpected(KeyError::SecretKeyPem);
    } else if (label.starts_with("PGP ")) {
      return std::unexpected(KeyError::MixedKinds);
    } else if (label == "PKCS12") {
      return std::unexpected(KeyError::SecretKeyPkcs12);
    }
    rest = (*block)->rest;
  }
  return out;
}

}  // namespace

SmimeCapabilities read_smime_capabilities(Bytes content) {
  SmimeCapabilities caps;
  Reader list(content);
  while (!list.empty()) {
    auto element = list.next();
    if (!element) break;
    Reader inner(element->content);
    auto first = inner.next();
    if (!first || first->tag != der::kOid) continue;
    const Bytes oid = first->content;
    std::optional<SmimeCipher> cipher;
    if (is_oid(oid, kOidAes128Cbc)) cipher = SmimeCipher::Aes128Cbc;
    else if (is_oid(oid, kOidAes192Cbc)) cipher = SmimeCipher::Aes192Cbc;
    else if (is_oid(oid, kOidAes256Cbc)) cipher = SmimeCipher::Aes256Cbc;
    else if (is_oid(oid, kOidAes128Gcm)) cipher = SmimeCipher::Aes128Gcm;
    else if (is_oid(oid, kOidAes192Gcm)) cipher = SmimeCipher::Aes192Gcm;
    else if (is_oid(oid, kOidAes256Gcm)) cipher = SmimeCipher::Aes256Gcm;
    else if (is_oid(oid, kOidChaCha20Poly1305)) cipher = SmimeCipher::ChaCha20Poly1305;
    else if (is_oid(oid, kOidRsaesOaep)) caps.oaep = true;
    if (cipher && std::find(caps.ciphers.begin(), caps.ciphers.end(), *cipher) == caps.ciphers.end()) {
      caps.ciphers.push_back(*cipher);
    }
  }
  return caps;
}

std::expected<PublicKeySet, KeyError> parse_certificates(Bytes input, std::int64_t now) {
  auto der_buffer = collect_der(input);
  if (!der_buffer) return std::unexpected(der_buffer.error());
  std::optional<KeyError> error;
  std::vector<Certificate> certs;
  CertificateIter iter(as_bytes(*der_buffer), kMaxCertificates, error);
  while (auto cert = iter.next()) certs.push_back(*cert);
  if (error) return std::unexpected(*error);
  if (certs.empty()) return std::unexpected(KeyError::NoUsableKey);

  const auto is_ca = [](const Certificate& c) { return c.basic_constraints && c.basic_constraints->ca; };
  const bool skip_ca = !std::all_of(certs.begin(), certs.end(), is_ca);

  auto recipients = std::make_shared<SmimeRecipients>();
  PublicKeySet set;
  set.kind = PublicKeyKind::Smime;
  std::optional<KeyError> first_reason;
  bool any_weak = false;
  bool any_montgomery = false;
  bool all_aead = true;
  bool any_mlkem = false;
  std::int64_t latest = 0;
  for (const Certificate& cert : certs) {
    if (skip_ca && is_ca(cert)) continue;
    std::optional<KeyError> reason;
    std::optional<Examined> examined;
    if (now < cert.not_before) {
      reason = KeyError::NotYetValid;
    } else if (now > cert.not_after) {
      reason = KeyError::Expired;
    } else if (auto key = examine_key(cert); !key) {
      reason = key.error();
    } else if (auto usage = check_key_usage(cert, key->key)) {
      reason = usage;
    } else if (cert.extended_key_usage && !allows_email(*cert.extended_key_usage)) {
      reason = KeyError::NotForEmail;
    } else {
      examined = std::move(*key);
    }
    if (reason) {
      if (!first_reason) first_reason = reason;
      continue;
    }
    Recipient r;
    r.key = std::move(examined->key);
    r.issuer_and_serial = issuer_and_serial(cert);
    const std::string fp = digest(HashAlgorithm::Sha256, {cert.der});
    std::copy(fp.begin(), fp.end(), r.fingerprint.begin());
    std::optional<SmimeCapabilities> caps;
    if (cert.smime_capabilities) caps = read_smime_capabilities(*cert.smime_capabilities);
    if (caps) {
      for (SmimeCipher c : caps->ciphers) {
        if (c == SmimeCipher::Aes128Gcm || c == SmimeCipher::Aes192Gcm || c == SmimeCipher::Aes256Gcm) r.aead = true;
      }
      if (!set.smime_capabilities) set.smime_capabilities = *caps;
    }
    collect_emails(cert, set.email_addresses);
    set.fingerprints.push_back(Fingerprint::make(Fingerprint::Kind::X509, as_bytes(fp)));
    any_weak = any_weak || examined->weak;
    any_montgomery = any_montgomery || std::holds_alternative<X25519RecipientKey>(r.key) ||
                     std::holds_alternative<X448RecipientKey>(r.key);
    any_mlkem = any_mlkem || std::holds_alternative<MlKemRecipientKey>(r.key);
    all_aead = all_aead && r.aead;
    latest = recipients->empty() ? cert.not_after : std::max(latest, cert.not_after);
    recipients->push_back(std::move(r));
  }
  if (recipients->empty()) return std::unexpected(first_reason.value_or(KeyError::NoUsableKey));
  set.expires_at = latest;
  if (any_weak) set.add_warning(PublicKeyWarning::WeakRsa);
  if (any_montgomery) set.add_warning(PublicKeyWarning::NoKnownDecryptor);
  if (now + kExpiresSoonSeconds >= latest) set.add_warning(PublicKeyWarning::ExpiresSoon);
  if (all_aead) set.capabilities |= kCapabilityAead;
  if (any_mlkem) set.capabilities |= kCapabilityPostQuantum;
  set.keys = std::shared_ptr<const SmimeRecipients>(std::move(recipients));
  return set;
}

}  // namespace v1::crypto::smime
