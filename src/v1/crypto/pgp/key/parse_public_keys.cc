#include "v1/crypto/pgp/key/parse_public_keys.h"

#include <algorithm>

#include "generic/crypto/der/der.h"
#include "generic/crypto/pgp/armor/armor.h"
#include "generic/crypto/pgp/key/packets.h"
#include "generic/crypto/pgp/signature/signature.h"
#include "generic/crypto/verify.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "v1/crypto/mlkem.h"
#include "v1/crypto/rsa_key.h"

namespace v1::crypto::pgp::key {

namespace {

using signature::Signature;

using signature::SignedPackets;

bool is_revoked(const PrimaryEntry& entry, const std::vector<PrimaryEntry>& all, std::int64_t now) {
  const PublicKey& primary = *entry.key;
  const signature::SignedPackets target{&primary, std::nullopt, nullptr};
  for (const Signature& rev : entry.direct) {
    if (rev.type != signature::kKeyRevocation) continue;
    if (issuer_is(rev, primary)) {
      if (signature::verify(rev, primary, target, now)) return true;
      continue;
    }
    const auto& issuer = rev.subpackets.issuer_fingerprint;
    if (!issuer) continue;
    for (const Signature& d : entry.direct) {
      if (!d.subpackets.revocation_key || !(*d.subpackets.revocation_key == *issuer)) continue;
      for (const PrimaryEntry& other : all) {
        if (other.key && other.key->fingerprint == *issuer && signature::verify(rev, *other.key, target, now)) {
          return true;
        }
      }
    }
  }
  return false;
}

bool can_certify(std::uint8_t algorithm) {
  switch (algorithm) {
    case 1:
    case 3:
    case 19:
    case 22:
    case 27:
    case 28:
    case 30:
    case 31: return true;
    default: return false;
  }
}

bool contains_unicode_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::max<std::size_t>(platform::text::utf8_char_length(text, i), 1);
    if (!platform::text::trim_white_space(text.substr(i, n)).size()) return true;
    i += n;
  }
  return false;
}

void add_address(std::vector<std::string>& list, std::string address) {
  if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(std::move(address));
}

struct Properties {
  std::optional<std::uint8_t> key_flags;
  std::optional<std::uint8_t> features;
  std::optional<std::uint32_t> key_expiration;
};

struct Candidate {
  const PublicKey* key;
  Properties props;
  std::optional<std::int64_t> expires_at;
};

// The material of an encryption candidate, or the reason it is refused.
std::expected<EncryptionMaterial, KeyError> encryption_material(const PublicKey& key) {
  const std::uint8_t alg = key.algorithm;
  if (const auto* rsa = std::get_if<RsaMaterial>(&key.material); rsa && (alg == 1 || alg == 2)) {
    auto handle = build_rsa_public_key(rsa->n, rsa->e);
    if (!handle) return std::unexpected(KeyError::RsaKeySize);
    const bool weak = EVP_PKEY_get_bits(handle->get()) < 3072;
    return RsaEncryptionKey{*handle, weak};
  }
  if (const auto* ecdh = std::get_if<EcdhMaterial>(&key.material)) {
    bool ok;
    switch (ecdh->curve) {
      case EcdhCurve::P256: ok = ecdh->point.size() == 65 && ec_public_key("P-256", ecdh->point).has_value(); break;
      case EcdhCurve::P384: ok = ecdh->point.size() == 97 && ec_public_key("P-384", ecdh->point).has_value(); break;
      case EcdhCurve::P521: ok = ecdh->point.size() == 133 && ec_public_key("P-521", ecdh->point).has_value(); break;
      default: ok = ecdh->point.size() == 32 && raw_public_key(EVP_PKEY_X25519, ecdh->point).has_value(); break;
    }
    if (!ok) return std::unexpected(KeyError::InvalidPublicKey);
    return EcdhEncryptionKey{ecdh->curve, std::string(as_text(ecdh->point)), ecdh->kdf_hash_id, ecdh->wrap_cipher_id,
                             ecdh_kdf_params(ecdh->curve, ecdh->kdf_hash_id, ecdh->wrap_cipher_id, key.fingerprint)};
  }
  if (const auto* x = std::get_if<X25519Material>(&key.material)) {
    return X25519EncryptionKey{std::string(as_text(x->key))};
  }
  if (const auto* x = std::get_if<X448Material>(&key.material)) return X448EncryptionKey{std::string(as_text(x->key))};
  if (const auto* m = std::get_if<MlKemMaterial>(&key.material)) {
    if (m->level == MlKemLevel::MlKem768) {
      if (!raw_public_key(EVP_PKEY_X25519, m->classical) ||
          !mlkem_public_key_valid(MlKemParameterSet::MlKem768, m->mlkem)) {
        return std::unexpected(KeyError::InvalidPublicKey);
      }
    } else if (!mlkem_public_key_valid(MlKemParameterSet::MlKem1024, m->mlkem)) {
      return std::unexpected(KeyError::InvalidPublicKey);
    }
    return MlKemEncryptionKey{m->level, std::string(as_text(m->classical)), std::string(as_text(m->mlkem))};
  }
  return std::unexpected(KeyError::UnsupportedEncryptionAlgorithm);
}

struct Examined {
  std::optional<KeyGroup> group;
  KeyError reason = KeyError::NoUsableKey;
  std::vector<std::string> addresses;
  std::vector<bool> weak;
};

Examined examine_primary(const PrimaryEntry& entry, const std::vector<PrimaryEntry>& all, std::int64_t now) {
  Examined out;
  if (!entry.key) {
    out.reason = entry.key.error();
    return out;
  }
  const PublicKey& primary = *entry.key;
  if (!can_certify(primary.algorithm)) {
    out.reason = KeyError::UnsupportedPrimaryAlgorithm;
    return out;
  }
  if (is_revoked(entry, all, now)) {
    out.reason = KeyError::Revoked;
    return out;
  }
  const signature::SignedPackets direct_target{&primary, std::nullopt, nullptr};
  const Signature* direct =
      choose_signature(entry.direct, signature::kDirectKey, signature::kDirectKey, primary, direct_target, now);

  const Signature* primary_cert = nullptr;
  std::vector<std::string> addresses;
  for (const UserIdEntry& uid : entry.user_ids) {
    const signature::SignedPackets target{&primary, uid.id, nullptr};
    const Signature* cert = choose_signature(uid.signatures, 0x10, 0x13, primary, target, now);
    if (cert == nullptr) continue;
    const std::uint32_t cert_time = cert->subpackets.creation_time.value_or(0);
    bool revoked = false;
    for (const Signature& s : uid.signatures) {
      if (s.type == signature::kCertificationRevocation && s.subpackets.creation_time.value_or(0) >= cert_time &&
          matches_primary(s, primary) && signature::verify(s, primary, target, now)) {
        revoked = true;
        break;
      }
    }
    if (revoked) continue;
    if (auto address = user_id_address(uid.id)) add_address(addresses, std::move(*address));
    if (primary_cert == nullptr) {
      primary_cert = cert;
    } else {
      const bool a = cert->subpackets.primary_user_id;
      const bool b = primary_cert->subpackets.primary_user_id;
      if ((a && !b) || (a == b && cert_time > primary_cert->subpackets.creation_time.value_or(0))) primary_cert = cert;
    }
  }

  const Signature* props_sig = primary.version == KeyVersion::V6 ? direct : (primary_cert ? primary_cert : direct);
  if (props_sig == nullptr) {
    out.reason = KeyError::NoSelfSignature;
    return out;
  }
  Properties props{props_sig->subpackets.key_flags, props_sig->subpackets.features,
                   props_sig->subpackets.key_expiration};
  if (!props.key_expiration && direct != nullptr) props.key_expiration = direct->subpackets.key_expiration;
  std::optional<std::int64_t> primary_expiry;
  if (props.key_expiration) {
    primary_expiry = static_cast<std::int64_t>(primary.creation_time) + *props.key_expiration;
    if (*primary_expiry <= now) {
      out.reason = KeyError::Expired;
      return out;
    }
  }

  KeyError pending = KeyError::NoUsableKey;
  std::vector<Candidate> candidates{Candidate{&primary, props, primary_expiry}};
  for (const SubkeyEntry& sub : entry.subkeys) {
    if (!sub.key) {
      pending = sub.key.error();
      continue;
    }
    if (sub.key->version != primary.version) continue;
    const signature::SignedPackets target{&primary, std::nullopt, &*sub.key};
    bool revoked = false;
    for (const Signature& s : sub.signatures) {
      if (s.type == signature::kSubkeyRevocation && matches_primary(s, primary) &&
          signature::verify(s, primary, target, now)) {
        revoked = true;
        break;
      }
    }
    if (revoked) continue;
    const Signature* binding = choose_signature(sub.signatures, signature::kSubkeyBinding, signature::kSubkeyBinding,
                                                primary, target, now);
    if (binding == nullptr) continue;
    const auto& sp = binding->subpackets;
    std::optional<std::int64_t> expiry = primary_expiry;
    if (sp.key_expiration) {
      expiry = static_cast<std::int64_t>(sub.key->creation_time) + *sp.key_expiration;
      if (primary_expiry && *primary_expiry < *expiry) expiry = primary_expiry;
    }
    candidates.push_back(Candidate{&*sub.key, Properties{sp.key_flags, sp.features, sp.key_expiration}, expiry});
  }

  KeyGroup group;
  group.primary_fingerprint = primary.fingerprint;
  for (const Candidate& c : candidates) {
    if (!c.props.key_flags || (*c.props.key_flags & 0x0C) == 0) continue;
    if (group.keys.size() < kMaxKeysPerGroup) pending = KeyError::Expired;
    if ((c.expires_at && *c.expires_at <= now) || group.keys.size() >= kMaxKeysPerGroup) continue;
    auto material = encryption_material(*c.key);
    if (!material) {
      pending = material.error();
      continue;
    }
    EncryptionKey key;
    key.expires_at = c.expires_at;
    if (const auto* rsa = std::get_if<RsaEncryptionKey>(&*material)) out.weak.push_back(rsa->weak);
    key.material = std::move(*material);
    key.fingerprint = c.key->fingerprint;
    const Bytes id = c.key->key_id();
    std::copy(id.begin(), id.end(), key.key_id.begin());
    key.version = c.key->version_number();
    if (c.props.features) {
      key.aead = (*c.props.features & 0x08) != 0;
    } else if (props_sig->subpackets.features) {
      key.aead = (*props_sig->subpackets.features & 0x08) != 0;
    } else {
      key.aead = c.key->version == KeyVersion::V6;
    }
    group.keys.push_back(std::move(key));
  }
  if (group.keys.empty()) {
    out.reason = pending;
    return out;
  }
  out.group = std::move(group);
  out.addresses = std::move(addresses);
  return out;
}

// The packet stream of the input: armour decoded, or the input itself.
std::expected<std::string, KeyError> collect_packets(Bytes input) {
  const std::string_view text = as_text(input);
  const std::string_view trimmed = armor::trim_leading_white_space(text);
  if (!trimmed.starts_with("-----BEGIN ")) return std::string(text);
  std::string out;
  out.reserve(input.size() / 4 * 3);
  std::string_view rest = trimmed;
  for (;;) {
    auto block = armor::read_block(rest);
    if (!block) return std::unexpected(block.error());
    if (!*block) break;
    const armor::Block& b = **block;
    switch (b.kind) {
      case armor::ArmorKind::PublicKeyBlock: {
        auto decoded = armor::decode_body(b.body, out);
        if (!decoded) return std::unexpected(decoded.error());
        break;
      }
      case armor::ArmorKind::PrivateKeyBlock: return std::unexpected(KeyError::SecretKeyPgp);
      case armor::ArmorKind::OtherBlock:
        if (b.label.ends_with("CERTIFICATE")) return std::unexpected(KeyError::MixedKinds);
        return std::unexpected(KeyError::MalformedEncoding);
      default: return std::unexpected(KeyError::MalformedEncoding);
    }
    rest = b.rest;
  }
  return out;
}

}  // namespace

std::string ecdh_kdf_params(EcdhCurve curve, std::uint8_t kdf_hash_id, std::uint8_t wrap_cipher_id,
                            const Fingerprint& fingerprint) {
  static constexpr std::string_view kAnonymousSender = "Anonymous Sender    ";
  const Bytes oid = curve_oid_bytes(curve);
  std::string out;
  out.reserve(oid.size() + 26 + fingerprint.size);
  out += static_cast<char>(oid.size());
  out.append(as_text(oid));
  out += '\x12';  // public-key algorithm 18 (ECDH)
  out += '\x03';
  out += '\x01';
  out += static_cast<char>(kdf_hash_id);
  out += static_cast<char>(wrap_cipher_id);
  out.append(kAnonymousSender);
  out.append(as_text(fingerprint.bytes()));
  return out;
}

std::optional<std::string> user_id_address(Bytes user_id) {
  const std::string_view raw = as_text(user_id);
  if (!platform::text::is_valid_utf8(raw)) return std::nullopt;
  std::string_view text = platform::text::trim_white_space(raw);
  const std::size_t lt = text.rfind('<');
  if (lt != std::string_view::npos) {
    const std::size_t gt = text.find('>', lt);
    if (gt == std::string_view::npos) return std::nullopt;
    text = platform::text::trim_white_space(text.substr(lt + 1, gt - lt - 1));
  }
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == text.size()) return std::nullopt;
  if (contains_unicode_white_space(text)) return std::nullopt;
  return std::string(text);
}

std::expected<PublicKeySet, KeyError> parse_public_keys(Bytes input, std::int64_t now) {
  auto stream = collect_packets(input);
  if (!stream) return std::unexpected(stream.error());
  if (stream->empty()) return std::unexpected(KeyError::NoValidKey);
  auto primaries = read_packets(as_bytes(*stream));
  if (!primaries) return std::unexpected(primaries.error());
  if (primaries->empty()) return std::unexpected(KeyError::NoValidKey);

  auto groups = std::make_shared<PgpKeyGroups>();
  PublicKeySet set;
  set.kind = PublicKeyKind::OpenPgp;
  std::optional<KeyError> first_reason;
  bool any_weak = false;
  bool post_quantum_only = false;
  for (const PrimaryEntry& entry : *primaries) {
    Examined examined = examine_primary(entry, *primaries, now);
    if (!examined.group) {
      if (!first_reason) first_reason = examined.reason;
      continue;
    }
    for (bool w : examined.weak) any_weak = any_weak || w;
    const auto& keys = examined.group->keys;
    post_quantum_only = post_quantum_only || std::all_of(keys.begin(), keys.end(), [](const EncryptionKey& k) {
                          return std::holds_alternative<MlKemEncryptionKey>(k.material);
                        });
    set.fingerprints.push_back(examined.group->primary_fingerprint);
    for (std::string& a : examined.addresses) add_address(set.email_addresses, std::move(a));
    groups->push_back(std::move(*examined.group));
  }
  if (groups->empty()) return std::unexpected(first_reason.value_or(KeyError::NoUsableKey));

  bool all_expire = true;
  bool all_aead = true;
  bool any_mlkem = false;
  std::int64_t latest = 0;
  for (const KeyGroup& g : *groups) {
    for (const EncryptionKey& k : g.keys) {
      if (k.expires_at) {
        latest = std::max(latest, *k.expires_at);
      } else {
        all_expire = false;
      }
      all_aead = all_aead && k.aead;
      any_mlkem = any_mlkem || std::holds_alternative<MlKemEncryptionKey>(k.material);
    }
  }
  if (any_weak) set.add_warning(PublicKeyWarning::WeakRsa);
  if (post_quantum_only) set.add_warning(PublicKeyWarning::PostQuantumOnly);
  if (all_expire && now + kExpiresSoonSeconds >= latest) set.add_warning(PublicKeyWarning::ExpiresSoon);
  if (all_expire) set.expires_at = latest;
  if (all_aead) set.capabilities |= kCapabilityAead;
  if (any_mlkem) set.capabilities |= kCapabilityPostQuantum;
  set.keys = std::shared_ptr<const PgpKeyGroups>(std::move(groups));
  return set;
}

}  // namespace v1::crypto::pgp::key
