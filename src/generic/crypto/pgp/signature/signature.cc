#include "generic/crypto/pgp/signature/signature.h"

#include <string>

#include "platform/codec/cursor.h"
#include "generic/crypto/der/der.h"
#include "generic/crypto/verify.h"

namespace generic::crypto::pgp::signature {

namespace {

using platform::codec::Cursor;

// 2023-02-01T00:00:01Z: SHA-1 signatures made from then on are refused.
constexpr std::int64_t kSha1Cutoff = 1675209601;

std::optional<HashAlgorithm> signature_hash(std::uint8_t id) {
  switch (id) {
    case 2: return HashAlgorithm::Sha1;
    case 8: return HashAlgorithm::Sha256;
    case 9: return HashAlgorithm::Sha384;
    case 10: return HashAlgorithm::Sha512;
    case 11: return HashAlgorithm::Sha224;
    case 12: return HashAlgorithm::Sha3_256;
    case 14: return HashAlgorithm::Sha3_512;
    default: return std::nullopt;
  }
}

std::size_t v6_salt_size(HashAlgorithm hash) {
  switch (hash) {
    case HashAlgorithm::Sha256:
    case HashAlgorithm::Sha224:
    case HashAlgorithm::Sha3_256: return 16;
    case HashAlgorithm::Sha384: return 24;
    default: return 32;
  }
}

void append_be(std::string& out, std::uint64_t v, int octets) {
  for (int i = octets - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void append_key(std::string& out, const key::PublicKey& key) {
  if (key.version == key::KeyVersion::V4) {
    out += '\x99';
    append_be(out, key.body.size(), 2);
  } else {
    out += '\x9B';
    append_be(out, key.body.size(), 4);
  }
  out.append(as_text(key.body));
}

std::string left_pad(Bytes value, std::size_t size) {
  while (!value.empty() && value[0] == 0 && value.size() > size) value = value.subspan(1);
  std::string out(size > value.size() ? size - value.size() : 0, '\0');
  out.append(as_text(value));
  return out;
}

std::size_t magnitude_size(Bytes value) {
  while (!value.empty() && value[0] == 0) value = value.subspan(1);
  return value.size();
}

// Checks the signature fields with the signer's key over the whole signed
// message (`message`) or its digest (`hashed`) as the algorithm requires.
bool check_fields(const Signature& s, const key::PublicKey& signer, HashAlgorithm hash, Bytes message,
                  Bytes hashed) {
  Cursor fields(s.fields);
  if (const auto* rsa = std::get_if<key::RsaMaterial>(&signer.material)) {
    auto value = key::read_mpi(fields);
    if (!value || !fields.at_end()) return false;
    std::string public_key;
    der::write_rsa_public_key(public_key, rsa->n, rsa->e);
    const std::string sig = left_pad(*value, magnitude_size(rsa->n));
    return verify_signature(SignatureAlgorithm::rsa_pkcs1v15(hash), as_bytes(public_key), message, as_bytes(sig))
        .has_value();
  }
  if (const auto* ec = std::get_if<key::EcdsaMaterial>(&signer.material)) {
    auto r = key::read_mpi(fields);
    auto sv = r ? key::read_mpi(fields) : r;
    if (!r || !sv || !fields.at_end()) return false;
    std::string der_sig;
    der::write_header(der_sig, der::kSequence, der::unsigned_integer_size(*r) + der::unsigned_integer_size(*sv));
    der::write_unsigned_integer(der_sig, *r);
    der::write_unsigned_integer(der_sig, *sv);
    return verify_signature(SignatureAlgorithm::ecdsa(ec->curve, hash), ec->point, message, as_bytes(der_sig))
        .has_value();
  }
  if (const auto* ed = std::get_if<key::EdDsaLegacyMaterial>(&signer.material)) {
    auto r = key::read_mpi(fields);
    auto sv = r ? key::read_mpi(fields) : r;
    if (!r || !sv || !fields.at_end() || magnitude_size(*r) > 32 || magnitude_size(*sv) > 32) return false;
    const std::string sig = left_pad(*r, 32) + left_pad(*sv, 32);
    return verify_signature(SignatureAlgorithm::ed25519(), ed->key, hashed, as_bytes(sig)).has_value();
  }
  if (const auto* ed = std::get_if<key::Ed25519Material>(&signer.material)) {
    return s.fields.size() == 64 &&
           verify_signature(SignatureAlgorithm::ed25519(), ed->key, hashed, s.fields).has_value();
  }
  if (const auto* ed = std::get_if<key::Ed448Material>(&signer.material)) {
    return s.fields.size() == 114 && verify_signature(SignatureAlgorithm::ed448(), ed->key, hashed, s.fields).has_value();
  }
  // ML-DSA composites and keys that cannot sign: not verifiable here.
  return false;
}

}  // namespace

std::optional<Signature> read_signature_packet(Bytes body) {
  if (body.empty() || (body[0] != 4 && body[0] != 6)) return std::nullopt;
  Signature s;
  s.version = body[0];
  const int width = s.version == 4 ? 2 : 4;
  Cursor c(body);
  c.read_bytes(4);
  if (body.size() < 4) return std::nullopt;
  s.type = body[1];
  s.public_key_algorithm = body[2];
  s.hash_algorithm = body[3];
  const auto read_length = [&]() -> std::optional<std::size_t> {
    if (width == 2) {
      auto v = c.read_fixed_be<std::uint16_t>();
      return v ? std::optional<std::size_t>(*v) : std::nullopt;
    }
    auto v = c.read_fixed_be<std::uint32_t>();
    if (!v || *v > 65536) return std::nullopt;
    return std::optional<std::size_t>(*v);
  };
  const auto hashed_len = read_length();
  if (!hashed_len) return std::nullopt;
  const auto hashed = c.read_bytes(*hashed_len);
  if (!hashed) return std::nullopt;
  s.hashed_part = body.first(c.position());
  const auto unhashed_len = read_length();
  if (!unhashed_len) return std::nullopt;
  const auto unhashed = c.read_bytes(*unhashed_len);
  if (!unhashed) return std::nullopt;
  const auto left16 = c.read_bytes(2);
  if (!left16) return std::nullopt;
  s.left16 = *left16;
  if (s.version == 6) {
    const auto salt_len = c.read_u8();
    if (!salt_len) return std::nullopt;
    const auto salt = c.read_bytes(*salt_len);
    if (!salt) return std::nullopt;
    s.salt = *salt;
  }
  s.fields = c.rest();
  if (!parse_hashed_subpackets(s.subpackets, *hashed)) return std::nullopt;
  if (!parse_unhashed_subpackets(s.subpackets, *unhashed)) return std::nullopt;
  return s;
}

bool verify(const Signature& s, const key::PublicKey& signer, const SignedPackets& target, std::int64_t now) {
  if (s.public_key_algorithm != signer.algorithm || s.version != signer.version_number()) return false;
  const auto hash = signature_hash(s.hash_algorithm);
  if (!hash) return false;
  const SignatureSubpackets& sp = s.subpackets;
  if (!sp.creation_time || *sp.creation_time > now) return false;
  if (*hash == HashAlgorithm::Sha1 && (*sp.creation_time >= kSha1Cutoff || s.version == 6)) return false;
  if (sp.signature_expiration &&
      now >= static_cast<std::int64_t>(*sp.creation_time) + static_cast<std::int64_t>(*sp.signature_expiration)) {
    return false;
  }
  if (s.version == 6 && s.salt.size() != v6_salt_size(*hash)) return false;
  if (sp.unknown_critical) return false;
  if (target.primary == nullptr) return false;

  std::string message(as_text(s.salt));
  append_key(message, *target.primary);
  if (target.user_id) {
    message += '\xB4';
    append_be(message, target.user_id->size(), 4);
    message.append(as_text(*target.user_id));
  }
  if (target.subkey != nullptr) append_key(message, *target.subkey);
  message.append(as_text(s.hashed_part));
  message += static_cast<char>(s.version);
  message += '\xFF';
  append_be(message, s.hashed_part.size(), 4);

  const std::string hashed = digest(*hash, {as_bytes(message)});
  if (s.left16.size() != 2 || static_cast<std::uint8_t>(hashed[0]) != s.left16[0] ||
      static_cast<std::uint8_t>(hashed[1]) != s.left16[1]) {
    return false;
  }
  return check_fields(s, signer, *hash, as_bytes(message), as_bytes(hashed));
}

}  // namespace generic::crypto::pgp::signature
