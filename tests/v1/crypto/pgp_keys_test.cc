#include "v1/crypto/pgp/key/parse_public_keys.h"

#include <gtest/gtest.h>

#include "generic/crypto/test_keys.h"
#include "v1/crypto/public_key_set.h"

namespace v1::crypto::pgp::key {
namespace {

using namespace test_support;

constexpr std::uint32_t kCreated = 1700000000;
constexpr std::int64_t kNow = 1750000000;
constexpr std::uint8_t kCertifySign = 0x03;
constexpr std::uint8_t kEncrypt = 0x0C;

// An OpenPGP signing key of one algorithm, with its packet body.
struct Signer {
  PKey key;
  std::uint8_t algorithm;
  std::string body;
  std::string fingerprint;
};

std::string ec_material(const char* oid_hex, EVP_PKEY* key) {
  std::string oid;
  for (const char* p = oid_hex; *p != 0; p += 2) oid += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
  return std::string(1, static_cast<char>(oid.size())) + oid + mpi(ec_point(key));
}

Signer make_signer(std::uint8_t algorithm, std::uint32_t created = kCreated) {
  Signer s;
  s.algorithm = algorithm;
  std::string material;
  switch (algorithm) {
    case 1:
      s.key = rsa_key(2048);
      material = rsa_material(s.key.get());
      break;
    case 19:
      s.key = ec_key("P-256");
      material = ec_material("2A8648CE3D030107", s.key.get());
      break;
    case 22:
      s.key = raw_key("ED25519");
      material = std::string("\x09\x2B\x06\x01\x04\x01\xDA\x47\x0F\x01", 10) + mpi("\x40" + raw_public(s.key.get()));
      break;
    case 28:
      s.key = raw_key("ED448");
      material = raw_public(s.key.get());
      break;
    default:
      s.key = raw_key("ED25519");
      material = raw_public(s.key.get());
      break;
  }
  s.body = v4_key_body(created, algorithm, material);
  s.fingerprint = v4_fingerprint(s.body);
  return s;
}

struct KeyOptions {
  std::uint8_t primary_algorithm = 27;
  int subkey_bits = 3072;  // RSA subkey; 0 for none
  std::string subkey_body;  // another subkey body instead of RSA
  std::optional<std::uint8_t> subkey_flags = kEncrypt;
  std::optional<std::uint32_t> subkey_expiration;
  std::optional<std::uint8_t> subkey_features;
  std::optional<std::uint8_t> primary_flags = kCertifySign;
  std::string user_id = "Alice <alice@example.org>";
  bool flip_certification = false;
  bool revoke = false;
  bool revoke_subkey = false;
  bool revoke_user_id = false;
  std::string extra_direct;  // packets placed after the primary key
};

std::vector<Subpacket> base_subpackets(const Signer& signer) {
  return {creation_subpacket(kCreated + 10), issuer_fingerprint_subpacket(signer.fingerprint)};
}

std::string flipped_last(std::string body) {
  body.back() = static_cast<char>(body.back() ^ 0x01);
  return body;
}

std::string key_packets(const Signer& primary, const KeyOptions& o) {
  std::string out = pgp_packet(6, primary.body) + o.extra_direct;
  const std::string framed = framed_v4_key(primary.body);
  if (o.revoke) {
    out += pgp_packet(2, v4_signature(0x20, primary.key.get(), primary.algorithm, base_subpackets(primary), framed));
  }
  out += pgp_packet(13, o.user_id);
  std::vector<Subpacket> cert = base_subpackets(primary);
  if (o.primary_flags) cert.push_back(u8_subpacket(27, *o.primary_flags));
  std::string cert_body = v4_signature(0x13, primary.key.get(), primary.algorithm, cert,
                                       framed + framed_user_id(o.user_id));
  if (o.flip_certification) cert_body = flipped_last(cert_body);
  out += pgp_packet(2, cert_body);
  if (o.revoke_user_id) {
    out += pgp_packet(2, v4_signature(0x30, primary.key.get(), primary.algorithm, base_subpackets(primary),
                                      framed + framed_user_id(o.user_id)));
  }
  std::string sub_body = o.subkey_body;
  if (sub_body.empty() && o.subkey_bits != 0) {
    sub_body = v4_key_body(kCreated, 1, rsa_material(rsa_key(o.subkey_bits).get()));
  }
  if (!sub_body.empty()) {
    out += pgp_packet(14, sub_body);
    std::vector<Subpacket> binding = base_subpackets(primary);
    if (o.subkey_flags) binding.push_back(u8_subpacket(27, *o.subkey_flags));
    if (o.subkey_expiration) binding.push_back(u32_subpacket(9, *o.subkey_expiration));
    if (o.subkey_features) binding.push_back(u8_subpacket(30, *o.subkey_features));
    out += pgp_packet(2, v4_signature(0x18, primary.key.get(), primary.algorithm, binding,
                                      framed + framed_v4_key(sub_body)));
    if (o.revoke_subkey) {
      out += pgp_packet(2, v4_signature(0x28, primary.key.get(), primary.algorithm, base_subpackets(primary),
                                        framed + framed_v4_key(sub_body)));
    }
  }
  return out;
}

std::expected<PublicKeySet, KeyError> parse_packets(std::string_view packets, std::int64_t now = kNow) {
  return parse_public_keys(as_bytes(packets), now);
}

const PgpKeyGroups& groups_of(const PublicKeySet& set) {
  return *std::get<std::shared_ptr<const PgpKeyGroups>>(set.keys);
}

TEST(PgpKeys, RsaSubkeySizes) {
  struct Case {
    int bits;
    std::optional<KeyError> error;
    bool weak;
  };
  const Case cases[] = {{3072, std::nullopt, false}, {2048, std::nullopt, true}, {1024, KeyError::RsaKeySize, false}};
  const Signer primary = make_signer(27);
  for (const Case& c : cases) {
    KeyOptions o;
    o.subkey_bits = c.bits;
    auto set = PublicKeySet::parse_text(armored("PGP PUBLIC KEY BLOCK", key_packets(primary, o)), kNow);
    if (c.error) {
      ASSERT_FALSE(set.has_value()) << c.bits;
      EXPECT_EQ(set.error(), *c.error);
      EXPECT_EQ(message(set.error()), "RSA keys must be between 2048 and 8192 bits long.");
      continue;
    }
    ASSERT_TRUE(set.has_value()) << c.bits << " " << message(set.error());
    EXPECT_EQ(set->kind, PublicKeyKind::OpenPgp);
    ASSERT_EQ(groups_of(*set).size(), 1u);
    const KeyGroup& group = groups_of(*set)[0];
    ASSERT_EQ(group.keys.size(), 1u);  // the subkey; the primary only certifies and signs
    EXPECT_TRUE(std::holds_alternative<RsaEncryptionKey>(group.keys[0].material));
    EXPECT_EQ(set->fingerprints.size(), 1u);
    EXPECT_EQ(as_text(set->fingerprints[0].bytes()), primary.fingerprint);
    EXPECT_EQ(set->email_addresses, std::vector<std::string>{"alice@example.org"});
    EXPECT_EQ(set->has_warning(PublicKeyWarning::WeakRsa), c.weak);
    EXPECT_EQ(set->warnings.size(), c.weak ? 1u : 0u);
    EXPECT_FALSE(set->expires_at.has_value());
    EXPECT_EQ(set->capabilities & kCapabilityAead, 0);
  }
}

TEST(PgpKeys, SignaturesOfEachAlgorithmAreToldApart) {
  for (std::uint8_t algorithm : {1, 19, 22, 27, 28}) {
    const Signer primary = make_signer(algorithm);
    KeyOptions o;
    o.subkey_bits = 2048;
    EXPECT_TRUE(parse_packets(key_packets(primary, o)).has_value()) << int(algorithm);
    o.flip_certification = true;
    auto bad = parse_packets(key_packets(primary, o));
    ASSERT_FALSE(bad.has_value()) << int(algorithm);
    EXPECT_EQ(bad.error(), KeyError::NoSelfSignature) << int(algorithm);
  }
}

TEST(PgpKeys, SubkeyRejections) {
  const Signer primary = make_signer(27);
  KeyOptions expired;
  expired.subkey_expiration = 1000;  // created + 1000 lies before now
  EXPECT_EQ(parse_packets(key_packets(primary, expired)).error(), KeyError::Expired);
  KeyOptions no_flags;
  no_flags.subkey_flags = std::nullopt;
  EXPECT_EQ(parse_packets(key_packets(primary, no_flags)).error(), KeyError::NoUsableKey);
  KeyOptions revoked;
  revoked.revoke = true;
  EXPECT_EQ(parse_packets(key_packets(primary, revoked)).error(), KeyError::Revoked);
}

TEST(PgpKeys, RevocationsOfParts) {
  const Signer primary = make_signer(27);
  KeyOptions subkey;
  subkey.revoke_subkey = true;
  EXPECT_EQ(parse_packets(key_packets(primary, subkey)).error(), KeyError::NoUsableKey);
  // A revoked user ID is ignored: no address, and without a direct-key
  // signature the version 4 key has no self-signature left.
  KeyOptions user_id;
  user_id.revoke_user_id = true;
  EXPECT_EQ(parse_packets(key_packets(primary, user_id)).error(), KeyError::NoSelfSignature);
  const std::vector<Subpacket> direct = {creation_subpacket(kCreated + 1),
                                         issuer_fingerprint_subpacket(primary.fingerprint)};
  user_id.extra_direct =
      pgp_packet(2, v4_signature(0x1F, primary.key.get(), 27, direct, framed_v4_key(primary.body)));
  auto set = parse_packets(key_packets(primary, user_id));
  ASSERT_TRUE(set.has_value()) << message(set.error());
  EXPECT_TRUE(set->email_addresses.empty());
}

TEST(PgpKeys, DesignatedRevoker) {
  const Signer revoker = make_signer(27);
  const Signer owner = make_signer(27);
  // The owner names the revoker in a direct-key signature; the revoker signs
  // the owner's key revocation.
  std::vector<Subpacket> naming = {creation_subpacket(kCreated + 1), issuer_fingerprint_subpacket(owner.fingerprint),
                                   {12, "\x80\x1B" + revoker.fingerprint}};
  std::vector<Subpacket> revocation = {creation_subpacket(kCreated + 2),
                                       issuer_fingerprint_subpacket(revoker.fingerprint)};
  KeyOptions o;
  o.extra_direct = pgp_packet(2, v4_signature(0x1F, owner.key.get(), 27, naming, framed_v4_key(owner.body))) +
                   pgp_packet(2, v4_signature(0x20, revoker.key.get(), 27, revocation, framed_v4_key(owner.body)));
  const std::string owner_packets = key_packets(owner, o);
  // Without the revoker's key in the input the revocation cannot be checked.
  EXPECT_TRUE(parse_packets(owner_packets).has_value());
  auto both = parse_packets(owner_packets + key_packets(revoker, KeyOptions{}));
  ASSERT_TRUE(both.has_value());
  ASSERT_EQ(both->fingerprints.size(), 1u);
  EXPECT_EQ(as_text(both->fingerprints[0].bytes()), revoker.fingerprint);
  // A revocation by a key the owner did not name changes nothing.
  naming.pop_back();
  o.extra_direct = pgp_packet(2, v4_signature(0x1F, owner.key.get(), 27, naming, framed_v4_key(owner.body))) +
                   pgp_packet(2, v4_signature(0x20, revoker.key.get(), 27, revocation, framed_v4_key(owner.body)));
  EXPECT_EQ(parse_packets(key_packets(owner, o) + key_packets(revoker, KeyOptions{}))->fingerprints.size(), 2u);
}

TEST(PgpKeys, ExpiryAndFeatures) {
  const Signer primary = make_signer(27);
  KeyOptions soon;
  soon.subkey_expiration = static_cast<std::uint32_t>(kNow - kCreated + 3600);
  soon.subkey_features = 0x09;
  auto set = parse_packets(key_packets(primary, soon));
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->expires_at, kNow + 3600);
  EXPECT_EQ(set->warnings, std::vector<PublicKeyWarning>{PublicKeyWarning::ExpiresSoon});
  EXPECT_EQ(set->capabilities, kCapabilityAead);
  EXPECT_TRUE(groups_of(*set)[0].keys[0].aead);
}

TEST(PgpKeys, InputLevelErrors) {
  const Signer primary = make_signer(27);
  const std::string packets = key_packets(primary, KeyOptions{});
  struct Case {
    const char* name;
    std::string input;
    KeyError error;
  };
  std::string markers;
  for (int i = 0; i < 4096; ++i) markers += pgp_packet(10, "PGP");
  const Case cases[] = {
      {"private block", armored("PGP PRIVATE KEY BLOCK", packets), KeyError::SecretKeyPgp},
      {"secret key packet", pgp_packet(5, primary.body), KeyError::SecretKeyPgp},
      {"message block", armored("PGP MESSAGE", packets), KeyError::MalformedEncoding},
      {"certificate block", armored("CERTIFICATE", packets), KeyError::MixedKinds},
      {"4096 markers", markers, KeyError::NoValidKey},
      {"4097 markers", markers + pgp_packet(10, "PGP"), KeyError::TooLarge},
      {"user id first", pgp_packet(13, "x") + packets, KeyError::MalformedOpenPgp},
      {"literal data packet", packets + pgp_packet(11, "x"), KeyError::MalformedOpenPgp},
      {"partial length", packets + "\xCD\xE0", KeyError::MalformedOpenPgp},
      {"no packet bit", packets + "\x01", KeyError::MalformedOpenPgp},
      {"empty armour", armored("PGP PUBLIC KEY BLOCK", ""), KeyError::NoValidKey},
  };
  for (const Case& c : cases) {
    auto set = parse_packets(c.input);
    ASSERT_FALSE(set.has_value()) << c.name;
    EXPECT_EQ(set.error(), c.error) << c.name;
  }
}

TEST(PgpKeys, Keyrings) {
  const Signer first = make_signer(27);
  const Signer second = make_signer(27);
  KeyOptions revoked;
  revoked.revoke = true;
  KeyOptions good;
  good.user_id = "bob@example.org";
  auto set = parse_packets(key_packets(first, revoked) + key_packets(second, good));
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(groups_of(*set).size(), 1u);
  EXPECT_EQ(as_text(set->fingerprints[0].bytes()), second.fingerprint);
  EXPECT_EQ(set->email_addresses, std::vector<std::string>{"bob@example.org"});

  KeyOptions no_flags;
  no_flags.subkey_flags = std::nullopt;
  EXPECT_EQ(parse_packets(key_packets(first, revoked) + key_packets(second, no_flags)).error(), KeyError::Revoked);
}

TEST(PgpKeys, PrimaryKeyThatEncrypts) {
  // An RSA primary key flagged for encryption and no subkey.
  const Signer primary = make_signer(1);
  KeyOptions o;
  o.subkey_bits = 0;
  o.primary_flags = kCertifySign | kEncrypt;
  auto set = parse_packets(key_packets(primary, o));
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(groups_of(*set)[0].keys.size(), 1u);
  // An Ed25519 primary key cannot encrypt.
  const Signer ed = make_signer(27);
  EXPECT_EQ(parse_packets(key_packets(ed, o)).error(), KeyError::UnsupportedEncryptionAlgorithm);
}

TEST(PgpKeys, EcdhSubkeyKdfParameters) {
  const Signer primary = make_signer(27);
  const PKey ecdh = ec_key("P-256");
  KeyOptions o;
  o.subkey_body = v4_key_body(kCreated, 18, ec_material("2A8648CE3D030107", ecdh.get()) + "\x03\x01\x08\x07");
  const std::string subkey_fingerprint = v4_fingerprint(o.subkey_body);
  auto set = parse_packets(key_packets(primary, o));
  ASSERT_TRUE(set.has_value()) << message(set.error());
  const auto& key = std::get<EcdhEncryptionKey>(groups_of(*set)[0].keys[0].material);
  // oid_len oid, algorithm 18, 03 01, SHA-256 (8), AES-128 (7), the sender text, the fingerprint.
  const std::string expected = std::string("\x08\x2A\x86\x48\xCE\x3D\x03\x01\x07\x12\x03\x01\x08\x07", 14) +
                               "Anonymous Sender    " + subkey_fingerprint;
  EXPECT_EQ(key.kdf_params, expected);
  EXPECT_EQ(key.kdf_params.size(), 8u + 26u + 20u);

  KeyOptions bad_point;
  bad_point.subkey_body = v4_key_body(kCreated, 18, std::string("\x08\x2A\x86\x48\xCE\x3D\x03\x01\x07", 9) +
                                                        mpi("\x04" + std::string(64, '\x01')) + "\x03\x01\x08\x07");
  EXPECT_EQ(parse_packets(key_packets(primary, bad_point)).error(), KeyError::InvalidPublicKey);
}

TEST(PgpKeys, MlKemSubkeyOfVersion4) {
  const Signer primary = make_signer(27);
  const PKey x25519 = raw_key("X25519");
  KeyOptions o;
  std::string mlkem(1184, '\0');  // all coefficients 0 and a zero seed: a well-formed key
  o.subkey_body = v4_key_body(kCreated, 35, raw_public(x25519.get()) + mlkem);
  auto set = parse_packets(key_packets(primary, o));
  ASSERT_TRUE(set.has_value()) << message(set.error());
  EXPECT_EQ(set->capabilities & kCapabilityPostQuantum, kCapabilityPostQuantum);
  EXPECT_TRUE(set->has_warning(PublicKeyWarning::PostQuantumOnly));

  std::string out_of_range = mlkem;
  out_of_range[0] = '\xFF';
  out_of_range[1] = '\x0F';  // first coefficient 4095
  o.subkey_body = v4_key_body(kCreated, 35, raw_public(x25519.get()) + out_of_range);
  EXPECT_EQ(parse_packets(key_packets(primary, o)).error(), KeyError::InvalidPublicKey);
}

TEST(PgpKeys, Version6KeyWithMlKemSubkey) {
  const PKey ed = raw_key("ED25519");
  const PKey x25519 = raw_key("X25519");
  const std::string primary = v6_key_body(kCreated, 27, raw_public(ed.get()));
  const std::string fp = sha(EVP_sha256(), framed_v6_key(primary));
  const std::string subkey = v6_key_body(kCreated, 35, raw_public(x25519.get()) + std::string(1184, '\0'));
  const std::vector<Subpacket> direct = {creation_subpacket(kCreated + 5), {33, "\x06" + fp},
                                         u8_subpacket(27, kCertifySign)};
  const std::vector<Subpacket> binding = {creation_subpacket(kCreated + 5), {33, "\x06" + fp},
                                          u8_subpacket(27, kEncrypt)};
  const std::string direct_sig = v6_ed25519_signature(0x1F, ed.get(), direct, framed_v6_key(primary));
  const std::string packets = pgp_packet(6, primary) + pgp_packet(2, direct_sig) + pgp_packet(14, subkey) +
                              pgp_packet(2, v6_ed25519_signature(0x18, ed.get(), binding,
                                                                 framed_v6_key(primary) + framed_v6_key(subkey)));
  auto set = parse_packets(packets);
  ASSERT_TRUE(set.has_value()) << message(set.error());
  EXPECT_EQ(set->fingerprints[0].kind, Fingerprint::Kind::PgpV6);
  EXPECT_EQ(as_text(set->fingerprints[0].bytes()), fp);
  EXPECT_EQ(set->capabilities, kCapabilityAead | kCapabilityPostQuantum);  // v6 keys read AEAD messages
  EXPECT_EQ(set->warnings, std::vector<PublicKeyWarning>{PublicKeyWarning::PostQuantumOnly});
  const EncryptionKey& key = groups_of(*set)[0].keys[0];
  EXPECT_EQ(key.version, 6);
  EXPECT_TRUE(std::equal(key.key_id.begin(), key.key_id.end(), key.fingerprint.octets.begin()));

  // Without the direct-key signature a version 6 key has no self-signature.
  std::string without_direct = packets;
  without_direct.erase(pgp_packet(6, primary).size(), pgp_packet(2, direct_sig).size());
  EXPECT_EQ(parse_packets(without_direct).error(), KeyError::NoSelfSignature);
  // A salt of the wrong size makes the signature invalid.
  std::string bad_salt = direct_sig;
  const std::size_t salt_len_at = direct_sig.size() - 64 - 16 - 1;
  bad_salt[salt_len_at] = 15;
  bad_salt.erase(salt_len_at + 1, 1);
  EXPECT_EQ(parse_packets(pgp_packet(6, primary) + pgp_packet(2, bad_salt)).error(), KeyError::NoSelfSignature);
}

TEST(PgpKeys, UserIdAddresses) {
  struct Case {
    const char* user_id;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {"Alice Example <alice@example.org>", "alice@example.org"},
      {"  bob@example.org  ", "bob@example.org"},
      {"a <b> <carol@example.org>", "carol@example.org"},
      {"Dave <dave@example.org", std::nullopt},
      {"eve @example.org", std::nullopt},
      {"@example.org", std::nullopt},
      {"frank@", std::nullopt},
      {"No address", std::nullopt},
      {"<  grace@example.org  >", "grace@example.org"},
      {"\xFF@example.org", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(user_id_address(as_bytes(c.user_id)), c.address) << c.user_id;
  }
}

}  // namespace
}  // namespace v1::crypto::pgp::key
