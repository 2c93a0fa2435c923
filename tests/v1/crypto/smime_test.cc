#include "v1/crypto/smime/parse_certificates.h"

#include <gtest/gtest.h>

#include <openssl/pkcs12.h>

#include "generic/crypto/der/der.h"
#include "generic/crypto/test_keys.h"
#include "v1/crypto/mlkem.h"

namespace v1::crypto::smime {
namespace {

using namespace test_support;

constexpr std::int64_t kSmimeNow = 1750000000;
constexpr std::int64_t kYear = 365 * 86400;

CertSpec valid_spec(EVP_PKEY* key) {
  CertSpec spec;
  spec.key = key;
  spec.not_before = kSmimeNow - kYear;
  spec.not_after = kSmimeNow + kYear;
  return spec;
}

std::expected<PublicKeySet, KeyError> parse_der(std::string_view der, std::int64_t now = kSmimeNow) {
  return parse_certificates(as_bytes(der), now);
}

const SmimeRecipients& recipients_of(const PublicKeySet& set) {
  return *std::get<std::shared_ptr<const SmimeRecipients>>(set.keys);
}

TEST(SmimeCertificates, RsaKeySizes) {
  const PKey rsa3072 = rsa_key(3072);
  const PKey rsa2048 = rsa_key(2048);
  const PKey rsa1024 = rsa_key(1024);
  CertSpec strong = valid_spec(rsa3072.get());
  strong.key_usage = "keyEncipherment";
  auto set = parse_der(certificate_der(strong));
  ASSERT_TRUE(set.has_value()) << message(set.error());
  EXPECT_EQ(set->kind, PublicKeyKind::Smime);
  EXPECT_TRUE(set->warnings.empty());
  EXPECT_EQ(set->expires_at, kSmimeNow + kYear);
  ASSERT_EQ(recipients_of(*set).size(), 1u);
  const Recipient& r = recipients_of(*set)[0];
  EXPECT_TRUE(std::holds_alternative<RsaRecipientKey>(r.key));
  EXPECT_FALSE(std::get<RsaRecipientKey>(r.key).oaep_hash.has_value());
  const std::string der = certificate_der(strong);
  ASSERT_EQ(set->fingerprints.size(), 1u);
  EXPECT_EQ(set->fingerprints[0].kind, Fingerprint::Kind::X509);

  EXPECT_EQ(parse_der(certificate_der(valid_spec(rsa2048.get())))->warnings,
            std::vector<PublicKeyWarning>{PublicKeyWarning::WeakRsa});
  EXPECT_EQ(parse_der(certificate_der(valid_spec(rsa1024.get()))).error(), KeyError::RsaKeySize);
}

TEST(SmimeCertificates, KeyUsageRules) {
  const PKey ec = ec_key("P-256");
  const PKey rsa = rsa_key(2048);
  struct Case {
    EVP_PKEY* key;
    const char* usage;
    std::optional<KeyError> error;
  };
  const Case cases[] = {
      {ec.get(), "digitalSignature", KeyError::SignatureOnly},
      {ec.get(), "keyAgreement,encipherOnly", KeyError::EncipherOnly},
      {ec.get(), "keyAgreement,encipherOnly,decipherOnly", std::nullopt},
      {ec.get(), "keyAgreement", std::nullopt},
      {ec.get(), "keyEncipherment", KeyError::UnsupportedEncryptionAlgorithm},
      {rsa.get(), "keyEncipherment", std::nullopt},
      {rsa.get(), "dataEncipherment", KeyError::UnsupportedEncryptionAlgorithm},
      {rsa.get(), "nonRepudiation", KeyError::SignatureOnly},
  };
  for (const Case& c : cases) {
    CertSpec spec = valid_spec(c.key);
    spec.key_usage = c.usage;
    auto set = parse_der(certificate_der(spec));
    if (c.error) {
      ASSERT_FALSE(set.has_value()) << c.usage;
      EXPECT_EQ(set.error(), *c.error) << c.usage;
    } else {
      ASSERT_TRUE(set.has_value()) << c.usage << " " << message(set.error());
    }
  }
}

TEST(SmimeCertificates, ExtendedKeyUsage) {
  const PKey ec = ec_key("P-384");
  CertSpec spec = valid_spec(ec.get());
  spec.extended_key_usage = "serverAuth";
  auto set = parse_der(certificate_der(spec));
  ASSERT_FALSE(set.has_value());
  EXPECT_EQ(set.error(), KeyError::NotForEmail);
  EXPECT_EQ(message(set.error()), "The certificate is not valid for email protection (extended key usage).");
  spec.extended_key_usage = "serverAuth,emailProtection";
  EXPECT_TRUE(parse_der(certificate_der(spec)).has_value());
}

TEST(SmimeCertificates, MontgomeryKeys) {
  const PKey x25519 = raw_key("X25519");
  const PKey issuer = raw_key("ED25519");
  CertSpec spec = valid_spec(x25519.get());
  spec.signer = issuer.get();
  auto set = parse_der(certificate_der(spec));
  ASSERT_TRUE(set.has_value()) << message(set.error());
  EXPECT_TRUE(std::holds_alternative<X25519RecipientKey>(recipients_of(*set)[0].key));
  EXPECT_EQ(set->warnings, std::vector<PublicKeyWarning>{PublicKeyWarning::NoKnownDecryptor});
  // An Ed25519 key cannot encrypt.
  CertSpec ed = valid_spec(issuer.get());
  EXPECT_EQ(parse_der(certificate_der(ed)).error(), KeyError::UnsupportedEncryptionAlgorithm);
}

std::string pkcs12_der(EVP_PKEY* key, const std::string& cert_der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(cert_der.data());
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(cert_der.size()));
  PKCS12* p12 = PKCS12_create("pass", "name", key, cert, nullptr, 0, 0, 0, 0, 0);
  unsigned char* out = nullptr;
  const int n = i2d_PKCS12(p12, &out);
  std::string der(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  OPENSSL_free(out);
  PKCS12_free(p12);
  X509_free(cert);
  return der;
}

TEST(SmimeCertificates, SecretKeysAndOtherBlocks) {
  const PKey ec = ec_key("P-256");
  const std::string cert = pem("CERTIFICATE", certificate_der(valid_spec(ec.get())));
  const std::string pkcs8 = pem_private_key(ec.get());
  struct Case {
    const char* name;
    std::string input;
    std::optional<KeyError> error;
  };
  const Case cases[] = {
      {"PKCS#8 PEM", pkcs8, KeyError::SecretKeyPem},
      {"certificate and private key", cert + pkcs8, KeyError::SecretKeyPem},
      {"PKCS#8 DER", base64_decoded_pem(pkcs8), KeyError::SecretKeyPem},
      {"PKCS#12", pkcs12_der(ec.get(), certificate_der(valid_spec(ec.get()))), KeyError::SecretKeyPkcs12},
      {"PKCS12 block", cert + pem("PKCS12", "x"), KeyError::SecretKeyPkcs12},
      {"OpenPGP block", cert + pem("PGP PUBLIC KEY BLOCK", "x"), KeyError::MixedKinds},
      {"public key block skipped", pem("PUBLIC KEY", "x") + cert, std::nullopt},
      {"garbage after the block", cert + "garbage", KeyError::MalformedEncoding},
      {"only skipped blocks", pem("PUBLIC KEY", "x"), KeyError::NoUsableKey},
  };
  for (const Case& c : cases) {
    auto set = PublicKeySet::parse(as_bytes(c.input), kSmimeNow);
    if (c.error) {
      ASSERT_FALSE(set.has_value()) << c.name;
      EXPECT_EQ(set.error(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(set.has_value()) << c.name;
    }
  }
}

TEST(SmimeCertificates, ChainsAndValidity) {
  const PKey ca = ec_key("P-256");
  const PKey leaf = ec_key("P-256");
  CertSpec ca_spec = valid_spec(ca.get());
  ca_spec.basic_constraints = "critical,CA:TRUE";
  ca_spec.key_usage = "keyCertSign,keyAgreement";
  CertSpec leaf_spec = valid_spec(leaf.get());
  leaf_spec.signer = ca.get();
  leaf_spec.serial = 2;
  auto chain = parse_der(certificate_der(leaf_spec) + certificate_der(ca_spec));
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(recipients_of(*chain).size(), 1u);
  EXPECT_EQ(std::get<EcRecipientKey>(recipients_of(*chain)[0].key).point, ec_point(leaf.get()));
  // A CA certificate alone is examined.
  EXPECT_TRUE(parse_der(certificate_der(ca_spec)).has_value());

  CertSpec expired = valid_spec(leaf.get());
  expired.not_after = kSmimeNow - 1;
  CertSpec future = valid_spec(leaf.get());
  future.not_before = kSmimeNow + 1;
  auto one = parse_der(certificate_der(expired) + certificate_der(leaf_spec));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(recipients_of(*one).size(), 1u);
  EXPECT_EQ(parse_der(certificate_der(expired) + certificate_der(future)).error(), KeyError::Expired);
  EXPECT_EQ(parse_der(certificate_der(future) + certificate_der(expired)).error(), KeyError::NotYetValid);

  CertSpec soon = valid_spec(leaf.get());
  soon.not_after = kSmimeNow + 86400;
  EXPECT_EQ(parse_der(certificate_der(soon))->warnings, std::vector<PublicKeyWarning>{PublicKeyWarning::ExpiresSoon});
}

TEST(SmimeCertificates, AddressesAndCapabilities) {
  const PKey key = ec_key("P-256");
  CertSpec spec = valid_spec(key.get());
  spec.subject_alt_name = "email:alice@example.org,DNS:example.org,email:bob@example.org";
  spec.subject_email = "ALICE@EXAMPLE.ORG";
  // SEQUENCE { SEQUENCE { aes256-GCM }, SEQUENCE { aes128-CBC }, SEQUENCE { aes256-GCM }, SEQUENCE { RSAES-OAEP } }
  spec.smime_capabilities = std::string(
      "\x30\x34\x30\x0B\x06\x09\x60\x86\x48\x01\x65\x03\x04\x01\x2E\x30\x0B\x06\x09\x60\x86\x48\x01\x65\x03\x04\x01"
      "\x02\x30\x0B\x06\x09\x60\x86\x48\x01\x65\x03\x04\x01\x2E\x30\x0B\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x01\x07",
      54);
  auto set = parse_der(certificate_der(spec));
  ASSERT_TRUE(set.has_value()) << message(set.error());
  EXPECT_EQ(set->email_addresses, (std::vector<std::string>{"alice@example.org", "bob@example.org"}));
  ASSERT_TRUE(set->smime_capabilities.has_value());
  EXPECT_EQ(set->smime_capabilities->ciphers, (std::vector<SmimeCipher>{SmimeCipher::Aes256Gcm, SmimeCipher::Aes128Cbc}));
  EXPECT_TRUE(set->smime_capabilities->oaep);
  EXPECT_EQ(set->capabilities, kCapabilityAead);

  // With a second certificate without capabilities the set loses aead.
  CertSpec plain = valid_spec(key.get());
  plain.serial = 7;
  auto two = parse_der(certificate_der(spec) + certificate_der(plain));
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(recipients_of(*two).size(), 2u);
  EXPECT_EQ(two->capabilities, 0);
}

TEST(SmimeCertificates, IssuerAndSerial) {
  const PKey key = ec_key("P-256");
  CertSpec spec = valid_spec(key.get());
  spec.serial = 0x1234;
  const std::string der = certificate_der(spec);
  auto set = parse_der(der);
  ASSERT_TRUE(set.has_value());
  std::optional<KeyError> error;
  CertificateIter iter(as_bytes(der), kMaxCertificates, error);
  const auto cert = iter.next();
  ASSERT_TRUE(cert.has_value());
  const std::string& ias = recipients_of(*set)[0].issuer_and_serial;
  // SEQUENCE { issuer, INTEGER 12 34 }
  EXPECT_EQ(ias.substr(ias.size() - 4), std::string("\x02\x02\x12\x34", 4));
  EXPECT_EQ(ias.substr(2, cert->issuer.size()), as_text(cert->issuer));
  EXPECT_EQ(static_cast<std::uint8_t>(ias[0]), 0x30);
}

// The offset of the first content octet of the certificate's signatureValue.
std::size_t signature_value_offset(const std::string& der) {
  der::Reader outer(as_bytes(der));
  auto seq = outer.expect_sequence();
  der::Reader parts(*seq);
  parts.next();
  parts.next();
  auto bits = parts.expect_tag(der::kBitString);
  return static_cast<std::size_t>(bits->data() - reinterpret_cast<const std::uint8_t*>(der.data()));
}

TEST(SmimeCertificates, StructureDefects) {
  const PKey key = ec_key("P-256");
  const std::string cert = certificate_der(valid_spec(key.get()));
  std::optional<KeyError> error;
  // Two certificates and a third element that is not a SEQUENCE.
  const std::string three = cert + cert + std::string("\x04\x00", 2);
  CertificateIter iter(as_bytes(three), kMaxCertificates, error);
  EXPECT_TRUE(iter.next().has_value());
  EXPECT_TRUE(iter.next().has_value());
  EXPECT_FALSE(iter.next().has_value());
  EXPECT_EQ(error, KeyError::MalformedCertificate);
  EXPECT_EQ(parse_der(three).error(), KeyError::MalformedCertificate);

  // Unused bits in the signatureValue.
  std::string unused = cert;
  unused[signature_value_offset(cert)] = 1;
  EXPECT_EQ(parse_der(unused).error(), KeyError::MalformedCertificate);

  // 65 certificates: 64 are read, the last is not looked at.
  std::string many;
  for (int i = 0; i < 65; ++i) many += cert;
  std::optional<KeyError> none;
  CertificateIter limited(as_bytes(many + "garbage"), kMaxCertificates, none);
  int count = 0;
  while (limited.next()) ++count;
  EXPECT_EQ(count, 64);
  EXPECT_FALSE(none.has_value());
}

TEST(SmimeCertificates, ExtensionShapes) {
  const PKey key = ec_key("P-256");
  struct Case {
    const char* name;
    std::string san;
    std::vector<CertSpec::RawExtension> raw;
    bool ok;
  };
  const Case cases[] = {
      {"unknown critical extension", "", {{"1.2.3.4", true, "\x05\x00"}}, true},
      {"keyUsage with a spare octet", "", {{"2.5.29.15", false, std::string("\x03\x02\x03\x08\x00", 5)}}, false},
      {"keyUsage bit string", "", {{"2.5.29.15", false, std::string("\x03\x02\x03\x08", 4)}}, true},
      {"SmtpUTF8Mailbox as UTF8String", "otherName:1.3.6.1.5.5.7.8.9;UTF8:dora@example.org", {}, true},
      {"SmtpUTF8Mailbox as IA5String", "otherName:1.3.6.1.5.5.7.8.9;IA5STRING:dora@example.org", {}, false},
      {"subjectKeyIdentifier not an OCTET STRING", "", {{"2.5.29.14", false, "\x05\x00"}}, false},
      {"issuerAltName not looked at", "", {{"2.5.29.18", true, "\x05\x00"}}, true},
  };
  for (const Case& c : cases) {
    CertSpec spec = valid_spec(key.get());
    spec.subject_alt_name = c.san;
    spec.raw_extensions = c.raw;
    auto set = parse_der(certificate_der(spec));
    if (c.ok) {
      EXPECT_TRUE(set.has_value()) << c.name << ": " << message(set.error());
    } else {
      ASSERT_FALSE(set.has_value()) << c.name;
      EXPECT_EQ(set.error(), KeyError::MalformedCertificate) << c.name;
    }
  }
  CertSpec utf8 = valid_spec(key.get());
  utf8.subject_alt_name = "otherName:1.3.6.1.5.5.7.8.9;UTF8:dora@example.org";
  EXPECT_EQ(parse_der(certificate_der(utf8))->email_addresses, std::vector<std::string>{"dora@example.org"});
}

TEST(SmimeCertificates, VersionOutOfRange) {
  const PKey key = ec_key("P-256");
  std::string cert = certificate_der(valid_spec(key.get()));
  const std::size_t at = cert.find(std::string("\xA0\x03\x02\x01\x02", 5));
  ASSERT_NE(at, std::string::npos);
  cert[at + 4] = 3;
  EXPECT_EQ(parse_der(cert).error(), KeyError::MalformedCertificate);
}

TEST(SmimeCertificates, VersionOneCertificate) {
  const PKey key = ec_key("P-256");
  CertSpec spec = valid_spec(key.get());
  spec.version = 0;
  const std::string cert = certificate_der(spec);
  std::optional<KeyError> error;
  CertificateIter iter(as_bytes(cert), 1, error);
  auto c = iter.next();
  ASSERT_TRUE(c.has_value());
  EXPECT_FALSE(c->key_usage.has_value());
  EXPECT_FALSE(c->basic_constraints.has_value());
  EXPECT_EQ(c->not_after - c->not_before, 2 * kYear);
  EXPECT_TRUE(parse_der(cert).has_value());
}

std::string der_element(std::uint8_t tag, std::string_view content) {
  std::string out;
  der::write_header(out, tag, content.size());
  out += content;
  return out;
}

std::string oid_element(std::string_view octets) { return der_element(der::kOid, octets); }

// A certificate with the tbsCertificate element at `index` (counted with the
// [0] version) replaced by `replacement` (empty removes it); the signature
// is not made again, which the reader does not check.
std::string with_tbs_element(const std::string& cert, std::size_t index, std::string_view replacement) {
  der::Reader outer(as_bytes(cert));
  der::Reader parts(*outer.expect_sequence());
  const auto tbs = parts.next();
  const Bytes tail = parts.remaining();
  der::Reader fields(tbs->content);
  std::string content;
  for (std::size_t i = 0; !fields.empty(); ++i) {
    const auto element = fields.next();
    content += i == index ? std::string(replacement) : std::string(as_text(element->encoding));
  }
  return der_element(der::kSequence, der_element(der::kSequence, content) + std::string(as_text(tail)));
}

constexpr std::size_t kSignatureIndex = 2;
constexpr std::size_t kValidityIndex = 4;
constexpr std::size_t kSpkiIndex = 6;

std::string spki(std::string_view algorithm_content, std::string_view key) {
  return der_element(der::kSequence, der_element(der::kSequence, algorithm_content) +
                                         der_element(der::kBitString, std::string(1, '\0') + std::string(key)));
}

const std::string kOidSha256Octets("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9);
const std::string kOidSha1Octets("\x2B\x0E\x03\x02\x1A", 5);

std::string oaep_parameters(const std::string& hash, const std::string& mgf_hash) {
  const std::string hash_id = der_element(der::kSequence, oid_element(hash));
  const std::string mgf = der_element(
      der::kSequence, oid_element(std::string("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x08", 9)) +
                          der_element(der::kSequence, oid_element(mgf_hash)));
  return der_element(der::kSequence, der_element(0xA0, hash_id) + der_element(0xA1, mgf));
}

TEST(SmimeCertificates, KeysOfHandMadeSubjectPublicKeyInfos) {
  const PKey signer = ec_key("P-256");
  const PKey rsa = rsa_key(3072);
  const std::string base = certificate_der(valid_spec(signer.get()));
  std::string rsa_key_der;
  der::write_rsa_public_key(rsa_key_der, as_bytes(bn_param(rsa.get(), "n")), as_bytes(bn_param(rsa.get(), "e")));
  const std::string oaep_oid = oid_element(std::string("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x07", 9));
  const std::string mlkem768_oid = oid_element(std::string("\x60\x86\x48\x01\x65\x03\x04\x04\x02", 9));
  const std::string ec_oid = oid_element(std::string("\x2A\x86\x48\xCE\x3D\x02\x01", 7));
  std::string bad_mlkem(1184, '\0');
  bad_mlkem[0] = '\xFF';
  bad_mlkem[1] = '\x0F';
  struct Case {
    const char* name;
    std::string spki;
    std::optional<KeyError> error;
    std::optional<OaepHash> oaep;
  };
  const Case cases[] = {
      {"OAEP SHA-256", spki(oaep_oid + oaep_parameters(kOidSha256Octets, kOidSha256Octets), rsa_key_der), std::nullopt,
       OaepHash::Sha256},
      {"OAEP without parameters", spki(oaep_oid, rsa_key_der), std::nullopt, OaepHash::Sha1},
      {"OAEP SHA-256 with MGF1 SHA-1", spki(oaep_oid + oaep_parameters(kOidSha256Octets, kOidSha1Octets), rsa_key_der),
       KeyError::UnsupportedEncryptionAlgorithm, std::nullopt},
      {"OAEP with a label source",
       spki(oaep_oid + der_element(der::kSequence, der_element(0xA2, der_element(der::kSequence, oid_element("\x01")))),
            rsa_key_der),
       KeyError::UnsupportedEncryptionAlgorithm, std::nullopt},
      {"RSA key not a SEQUENCE", spki(oaep_oid, "\x04\x00"), KeyError::MalformedCertificate, std::nullopt},
      {"ML-KEM-768", spki(mlkem768_oid, std::string(1184, '\0')), std::nullopt, std::nullopt},
      {"ML-KEM-768 coefficient out of range", spki(mlkem768_oid, bad_mlkem), KeyError::InvalidPublicKey, std::nullopt},
      {"ML-KEM-768 of the 1024 size", spki(mlkem768_oid, std::string(1568, '\0')), KeyError::InvalidPublicKey,
       std::nullopt},
      {"Brainpool P-256",
       spki(ec_oid + oid_element(std::string("\x2B\x24\x03\x03\x02\x08\x01\x01\x07", 9)), "\x04"),
       KeyError::UnsupportedCurve, std::nullopt},
      {"EC without parameters", spki(ec_oid, "\x04"), KeyError::MalformedCertificate, std::nullopt},
      {"P-256 point not on the curve",
       spki(ec_oid + oid_element(std::string("\x2A\x86\x48\xCE\x3D\x03\x01\x07", 8)), "\x04" + std::string(64, '\x01')),
       KeyError::InvalidPublicKey, std::nullopt},
      {"X448 of 55 octets", spki(oid_element("\x2B\x65\x6F"), std::string(55, '\x01')), KeyError::InvalidPublicKey,
       std::nullopt},
      {"Ed448 key", spki(oid_element("\x2B\x65\x71"), std::string(57, '\x01')),
       KeyError::UnsupportedEncryptionAlgorithm, std::nullopt},
  };
  for (const Case& c : cases) {
    auto set = parse_der(with_tbs_element(base, kSpkiIndex, c.spki));
    if (c.error) {
      ASSERT_FALSE(set.has_value()) << c.name;
      EXPECT_EQ(set.error(), *c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(set.has_value()) << c.name << ": " << message(set.error());
    const RecipientKey& key = recipients_of(*set)[0].key;
    if (c.oaep) {
      EXPECT_EQ(std::get<RsaRecipientKey>(key).oaep_hash, c.oaep) << c.name;
    } else {
      EXPECT_EQ(std::get<MlKemRecipientKey>(key).set, MlKemParameterSet::MlKem768);
      EXPECT_EQ(set->capabilities, kCapabilityPostQuantum);
    }
  }
}

TEST(SmimeCertificates, TbsStructureDefects) {
  const PKey key = rsa_key(2048);
  const std::string base = certificate_der(valid_spec(key.get()));
  der::Reader outer(as_bytes(base));
  der::Reader parts(*outer.expect_sequence());
  der::Reader tbs(*parts.expect_sequence());
  for (std::size_t i = 0; i < kValidityIndex; ++i) tbs.next();
  const auto validity = tbs.next();
  const std::string three_times = der_element(
      der::kSequence, std::string(as_text(validity->content)) + der_element(der::kUtcTime, "250101000000Z"));
  // sha256WithRSAEncryption without its NULL parameter.
  const std::string no_null =
      der_element(der::kSequence, oid_element(std::string("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x0B", 9)));
  EXPECT_TRUE(parse_der(base).has_value());
  EXPECT_EQ(parse_der(with_tbs_element(base, kValidityIndex, three_times)).error(), KeyError::MalformedCertificate);
  EXPECT_EQ(parse_der(with_tbs_element(base, kSignatureIndex, no_null)).error(), KeyError::MalformedCertificate);
  // Without the [0] version element the certificate reads as version 1.
  EXPECT_TRUE(parse_der(with_tbs_element(base, 0, "")).has_value());
}

TEST(MlKemKeyCheck, SizesAndModulus) {
  EXPECT_EQ(mlkem_public_key_size(MlKemParameterSet::MlKem512), 800u);
  EXPECT_EQ(mlkem_public_key_size(MlKemParameterSet::MlKem768), 1184u);
  EXPECT_EQ(mlkem_public_key_size(MlKemParameterSet::MlKem1024), 1568u);
  std::string key(1184, '\0');
  EXPECT_TRUE(mlkem_public_key_valid(MlKemParameterSet::MlKem768, as_bytes(key)));
  EXPECT_FALSE(mlkem_public_key_valid(MlKemParameterSet::MlKem1024, as_bytes(key)));
  // 3328 (0xD00) is the largest coefficient; 3329 is refused, in either
  // half of a three-octet pair.
  key[0] = '\x00';
  key[1] = '\x0D';
  EXPECT_TRUE(mlkem_public_key_valid(MlKemParameterSet::MlKem768, as_bytes(key)));
  key[0] = '\x01';
  EXPECT_FALSE(mlkem_public_key_valid(MlKemParameterSet::MlKem768, as_bytes(key)));
  std::string second(1184, '\0');
  second[1] = '\x10';
  second[2] = '\xD0';  // second coefficient 0xD01
  EXPECT_FALSE(mlkem_public_key_valid(MlKemParameterSet::MlKem768, as_bytes(second)));
  // The seed at the end is not checked.
  std::string seed(1184, '\0');
  std::fill(seed.end() - 32, seed.end(), '\xFF');
  EXPECT_TRUE(mlkem_public_key_valid(MlKemParameterSet::MlKem768, as_bytes(seed)));
}

}  // namespace
}  // namespace v1::crypto::smime
