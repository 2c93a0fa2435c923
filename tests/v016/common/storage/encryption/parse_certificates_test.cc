#include "v016/common/storage/encryption/parse_certificates.h"

#include <gtest/gtest.h>

#include "generic/crypto/test_keys.h"

namespace v016::common::storage::encryption {
namespace {

using namespace generic::crypto::test_support;
using generic::crypto::PKey;

constexpr std::uint32_t kCreated = 1700000000;
constexpr std::int64_t kNow = 1750000000;

const std::string& certificate() {
  static const std::string der = [] {
    CertSpec spec;
    PKey key = ec_key("P-256");
    spec.key = key.get();
    // Expired long ago: validity dates are not examined.
    spec.not_before = 1000000000;
    spec.not_after = 1100000000;
    return certificate_der(spec);
  }();
  return der;
}

std::string certificate_pem() { return pem("CERTIFICATE", certificate()); }

struct PgpOptions {
  std::uint8_t subkey_flags = 0x04;
  std::optional<std::uint32_t> subkey_expiration;
  bool revoke_subkey = false;
  bool break_user_id_binding = false;
};

// An Ed25519 primary key that certifies and signs, with a user ID and an
// X25519 subkey.
std::string pgp_key(const PgpOptions& o) {
  const PKey primary = raw_key("ED25519");
  const PKey sub = raw_key("X25519");
  const std::string primary_body = v4_key_body(kCreated, 27, raw_public(primary.get()));
  const std::string sub_body = v4_key_body(kCreated, 25, raw_public(sub.get()));
  const std::string framed = framed_v4_key(primary_body);
  const std::vector<Subpacket> base = {creation_subpacket(kCreated + 10),
                                       issuer_fingerprint_subpacket(v4_fingerprint(primary_body))};
  const std::string user_id = "Alice <alice@example.org>";
  auto cert = base;
  cert.push_back(u8_subpacket(27, 0x03));
  std::string cert_sig = v4_signature(0x13, primary.get(), 27, cert, framed + framed_user_id(user_id));
  if (o.break_user_id_binding) cert_sig.back() = static_cast<char>(cert_sig.back() ^ 0x01);
  auto binding = base;
  binding.push_back(u8_subpacket(27, o.subkey_flags));
  if (o.subkey_expiration) binding.push_back(u32_subpacket(9, *o.subkey_expiration));
  std::string packets = pgp_packet(6, primary_body) + pgp_packet(13, user_id) + pgp_packet(2, cert_sig) +
                        pgp_packet(14, sub_body) +
                        pgp_packet(2, v4_signature(0x18, primary.get(), 27, binding, framed + framed_v4_key(sub_body)));
  if (o.revoke_subkey) {
    packets += pgp_packet(2, v4_signature(0x28, primary.get(), 27, base, framed + framed_v4_key(sub_body)));
  }
  return armored("PGP PUBLIC KEY BLOCK", packets);
}

bool absent(const ParseResult& r) { return r.has_value() && !r->has_value(); }

TEST(ParseCertificates, AbsentResults) {
  const std::string cert = certificate_pem();
  const std::string cases[] = {
      "",
      " \r\n\t\f ",
      "MIIBszCCAVmgAwIBAgIBATAKBggqhkjOPQQDAjAPMQ0wCwYDVQQDDAR0ZXN0",
      cert + "some ordinary text\n",
      "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
      "-----BEGIN CERTIFICATE \xC3\xA9-----\nAAAA\n-----END CERTIFICATE-----\n",
      "-----\n" + cert,
  };
  for (const std::string& text : cases) EXPECT_TRUE(absent(parse_certificates_at(text, kNow))) << text;
}

TEST(ParseCertificates, SmimeBlocks) {
  const std::string cert = certificate_pem();
  std::string crlf;
  for (char c : cert) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string lower = "-----begin certificate-----\n" + cert.substr(cert.find('\n') + 1);
  const std::string trusted = pem("TRUSTED CERTIFICATE", certificate());
  const std::string private_key = pem("PRIVATE KEY", "\x30\x00");
  const struct {
    std::string text;
    std::size_t count;
  } cases[] = {
      {cert, 1},
      {crlf, 1},
      {cert.substr(0, cert.size() - 1), 1},
      {"\n  " + lower, 1},
      {trusted, 1},
      {cert + "\n" + cert, 2},
      {private_key + cert, 1},
      {cert + "-----\nanything", 1},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse_certificates_at(c.text, kNow);
    ASSERT_TRUE(r && *r) << c.text;
    EXPECT_EQ((*r)->method, EncryptionMethod::Smime);
    EXPECT_EQ((*r)->certificates, std::vector<std::string>(c.count, certificate())) << c.text;
  }
}

TEST(ParseCertificates, Failures) {
  const std::string cert = certificate_pem();
  const std::string key = pgp_key({});
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {cert + key, "Cannot mix OpenPGP and S/MIME certificates"},
      {key + cert, "Cannot mix OpenPGP and S/MIME certificates"},
      {cert + "-----BEGIN PGP PUBLIC KEY BLOCK-----\n!!!!\n-----END PGP PUBLIC KEY BLOCK-----\n",
       "Cannot mix OpenPGP and S/MIME certificates"},
      {"-----BEGIN CERTIFICATE-----\nAA*A\n-----END CERTIFICATE-----\n", "Failed to decode base64 certificate."},
      {"-----BEGIN PGP PUBLIC KEY BLOCK-----\nComment: a key\n\n" + key.substr(key.find('\n') + 1),
       "Failed to decode base64 certificate."},
      {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
       "Failed to decode X509 certificate: The X.509 certificate is malformed."},
      {"-----BEGIN PGP PUBLIC KEY BLOCK-----\nAAAA\n-----END PGP PUBLIC KEY BLOCK-----\n",
       "Failed to decode OpenPGP public key: The OpenPGP key data is malformed."},
      // The armour reader does not take a lower-case label.
      {"-----BEGIN pgp public key block-----\n" + key.substr(key.find('\n') + 1),
       "Failed to decode OpenPGP public key: The ASCII armor or PEM encoding is malformed."},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse_certificates_at(c.text, kNow);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(ParseCertificates, Base64Groups) {
  // "QQ==" and "QkI=" are closed groups; "Q0ND" a full one; a trailing
  // single character gives nothing. None of it is a certificate, so the
  // decoded length shows in nothing but the X.509 failure: check that the
  // text passes the base64 step.
  for (const char* body : {"QQ==QkI=Q0ND", "QQ=QkI", "Q0NDQ"}) {
    const std::string text = std::string("-----BEGIN CERTIFICATE-----\n") + body + "\n-----END CERTIFICATE-----";
    const ParseResult r = parse_certificates_at(text, kNow);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().starts_with("Failed to decode X509 certificate: ")) << body;
  }
}

TEST(ParseCertificates, OpenPgpEntriesAreTheBlockText) {
  const std::string key = pgp_key({});
  const struct {
    std::string text;
    std::string entry;
  } cases[] = {
      {key, key},
      {"\r\n  " + key + "\n", key},
      {key.substr(0, key.size() - 1), key.substr(0, key.size() - 1)},
      // A skipped block before the key is passed over by both readings.
      {"-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n" + key, key},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse_certificates_at(c.text, kNow);
    ASSERT_TRUE(r && *r) << (r ? "" : r.error());
    EXPECT_EQ((*r)->method, EncryptionMethod::OpenPgp);
    EXPECT_EQ((*r)->certificates, std::vector<std::string>{c.entry});
  }
}

TEST(ParseCertificates, OpenPgpKeyChoice) {
  PgpOptions storage_only;
  storage_only.subkey_flags = 0x08;
  PgpOptions both;
  both.subkey_flags = 0x0C;
  PgpOptions expired;
  expired.subkey_expiration = 1000;
  PgpOptions live;
  live.subkey_expiration = static_cast<std::uint32_t>(kNow - kCreated + 3600);
  PgpOptions revoked;
  revoked.revoke_subkey = true;
  PgpOptions unbound;
  unbound.break_user_id_binding = true;
  const struct {
    PgpOptions options;
    bool ok;
  } cases[] = {{{}, true},     {storage_only, false}, {both, true},     {expired, false},
               {live, true},   {revoked, false},      {unbound, false}};
  for (const auto& c : cases) {
    const ParseResult r = parse_certificates_at(pgp_key(c.options), kNow);
    if (c.ok) {
      EXPECT_TRUE(r && *r) << (r ? "absent" : r.error());
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), "Could not find any suitable keys in OpenPGP public key");
    }
  }
}

}  // namespace
}  // namespace v016::common::storage::encryption
