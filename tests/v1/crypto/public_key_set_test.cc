#include "v1/crypto/public_key_set.h"

#include <gtest/gtest.h>

#include "generic/crypto/test_keys.h"
#include "platform/codec/base64.h"

namespace v1::crypto {
namespace {

using namespace test_support;

constexpr std::int64_t kEntryNow = 1750000000;

std::string wrapped_base64(std::string_view binary) {
  const std::string b64 = platform::codec::base64_encode(binary);
  std::string out;
  for (std::size_t i = 0; i < b64.size(); i += 60) out += b64.substr(i, 60) + "\r\n";
  return out;
}

// A usable OpenPGP key: Ed25519 primary with an X25519 encryption subkey.
std::string openpgp_key_packets() {
  const PKey primary = raw_key("ED25519");
  const PKey sub = raw_key("X25519");
  const std::string body = v4_key_body(1700000000, 27, raw_public(primary.get()));
  const std::string fp = v4_fingerprint(body);
  const std::string sub_body = v4_key_body(1700000000, 25, raw_public(sub.get()));
  const std::vector<Subpacket> cert = {creation_subpacket(1700000001), issuer_fingerprint_subpacket(fp),
                                       u8_subpacket(27, 0x03)};
  const std::vector<Subpacket> binding = {creation_subpacket(1700000001), issuer_fingerprint_subpacket(fp),
                                          u8_subpacket(27, 0x0C)};
  return pgp_packet(6, body) + pgp_packet(13, "carol@example.org") +
         pgp_packet(2, v4_signature(0x13, primary.get(), 27, cert, framed_v4_key(body) + framed_user_id("carol@example.org"))) +
         pgp_packet(14, sub_body) +
         pgp_packet(2, v4_signature(0x18, primary.get(), 27, binding, framed_v4_key(body) + framed_v4_key(sub_body)));
}

std::string certificate() {
  static const PKey key = ec_key("P-256");
  CertSpec spec;
  spec.key = key.get();
  spec.not_before = kEntryNow - 100;
  spec.not_after = kEntryNow + 10000000;
  return certificate_der(spec);
}

TEST(PublicKeyInput, DispatchesByForm) {
  const std::string packets = openpgp_key_packets();
  const std::string cert = certificate();
  struct Case {
    const char* name;
    std::string text;
    std::optional<PublicKeyKind> kind;
    KeyError error = KeyError::NoValidKey;
  };
  const Case cases[] = {
      {"armour with blank lines", "\n\n" + armored("PGP PUBLIC KEY BLOCK", packets) + "\n\n", PublicKeyKind::OpenPgp},
      {"binary packets as base64", wrapped_base64(packets), PublicKeyKind::OpenPgp},
      {"PEM certificate", pem("CERTIFICATE", cert), PublicKeyKind::Smime},
      {"DER certificate as base64", wrapped_base64(cert), PublicKeyKind::Smime},
      {"base64 without padding", platform::codec::base64_encode(cert).substr(0, ((cert.size() + 2) / 3 * 4)) ,
       PublicKeyKind::Smime},
      {"END line first", "-----END CERTIFICATE-----\n", std::nullopt, KeyError::MalformedCertificate},
      {"empty", "", std::nullopt, KeyError::NoValidKey},
      {"white space", " \r\n\t\n ", std::nullopt, KeyError::NoValidKey},
      {"abc", "abc", std::nullopt, KeyError::MalformedOpenPgp},
      {"four dashes", "----", std::nullopt, KeyError::MalformedCertificate},
  };
  for (const Case& c : cases) {
    auto set = PublicKeySet::parse_text(c.text, kEntryNow);
    if (c.kind) {
      ASSERT_TRUE(set.has_value()) << c.name << ": " << message(set.error());
      EXPECT_EQ(set->kind, *c.kind) << c.name;
    } else {
      ASSERT_FALSE(set.has_value()) << c.name;
      EXPECT_EQ(set.error(), c.error) << c.name;
    }
  }
}

TEST(PublicKeyInput, CopiesShareTheKeys) {
  auto set = PublicKeySet::parse_text(armored("PGP PUBLIC KEY BLOCK", openpgp_key_packets()), kEntryNow);
  ASSERT_TRUE(set.has_value()) << message(set.error());
  const PublicKeySet copy = *set;
  EXPECT_EQ(std::get<0>(copy.keys).get(), std::get<0>(set->keys).get());
  EXPECT_EQ(copy.email_addresses, std::vector<std::string>{"carol@example.org"});
  // X25519 keys: no warnings, no expiry.
  EXPECT_TRUE(copy.warnings.empty());
  EXPECT_FALSE(copy.expires_at.has_value());
}

}  // namespace
}  // namespace v1::crypto
