#include "generic/crypto/pgp/key/key_packet.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "generic/crypto/verify.h"

namespace generic::crypto::pgp::key {
namespace {

using support::hex;

std::vector<std::uint8_t> bytes_of(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

std::expected<PublicKey, Error> parse_body(const std::vector<std::uint8_t>& body) {
  return PublicKey::parse(Bytes(body.data(), body.size()));
}

// version, creation time 0x01020304, algorithm
std::vector<std::uint8_t> v4_head(std::uint8_t algorithm) { return {4, 1, 2, 3, 4, algorithm}; }
std::vector<std::uint8_t> v6_head(std::uint8_t algorithm, std::uint32_t length) {
  return {6, 1, 2, 3, 4, algorithm, std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
          std::uint8_t(length)};
}

const std::vector<std::uint8_t> kP256Curve = hex("08 2A 86 48 CE 3D 03 01 07");
const std::vector<std::uint8_t> kCurve25519 = hex("0A 2B 06 01 04 01 97 55 01 05 01");
const std::vector<std::uint8_t> kEd25519Curve = hex("09 2B 06 01 04 01 DA 47 0F 01");

std::vector<std::uint8_t> prefixed_point() { return bytes_of({hex("01 07 40"), filled(32, 9)}); }

TEST(PgpKeyPacket, BodyErrors) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> body;
    Error error;
  };
  const Case cases[] = {
      {"empty", {}, Error::Malformed},
      {"v4 Ed25519 without key", v4_head(27), Error::Malformed},
      {"version 5", bytes_of({{5, 1, 2, 3, 4, 27}, filled(32, 1)}), Error::UnsupportedKeyVersion},
      {"five octets", {4, 1, 2, 3, 4}, Error::Malformed},
      {"v6 length one over", bytes_of({v6_head(25, 33), filled(32, 1)}), Error::Malformed},
      {"v6 spare octet", bytes_of({v6_head(25, 32), filled(33, 1)}), Error::Malformed},
      {"v6 X25519 length 33", bytes_of({v6_head(25, 33), filled(33, 1)}), Error::Malformed},
      {"v6 short header", {6, 1, 2, 3, 4, 25, 0, 0}, Error::Malformed},
      {"v4 spare octet", bytes_of({v4_head(27), filled(33, 1)}), Error::Malformed},
      {"EdDSA legacy in v6", bytes_of({v6_head(22, 45), kEd25519Curve, prefixed_point()}), Error::UnknownAlgorithm},
      {"ML-DSA-65 in v4", bytes_of({v4_head(30), filled(32 + 1952, 1)}), Error::UnknownAlgorithm},
      {"ML-KEM-1024 in v4", bytes_of({v4_head(36), filled(56 + 1568, 1)}), Error::UnknownAlgorithm},
      {"Curve25519 ECDH in v6", bytes_of({v6_head(18, 50), kCurve25519, prefixed_point(), hex("03 01 08 07")}),
       Error::UnknownAlgorithm},
      {"Elgamal", bytes_of({v4_head(16), hex("00 01 01")}), Error::ElgamalNotSupported},
      {"DSA", v4_head(17), Error::UnimplementedAlgorithm},
      {"SLH-DSA", v6_head(32, 0), Error::UnimplementedAlgorithm},
      {"unknown algorithm", v4_head(99), Error::UnknownAlgorithm},
      {"ECDSA on Ed25519 OID", bytes_of({v4_head(19), kEd25519Curve, hex("00 08 01")}), Error::UnknownAlgorithm},
      {"EdDSA point without prefix", bytes_of({v4_head(22), kEd25519Curve, hex("01 00"), filled(32, 1)}),
       Error::Malformed},
      {"MPI runs short", bytes_of({v4_head(1), hex("00 10 01")}), Error::Malformed},
  };
  for (const Case& c : cases) {
    auto key = parse_body(c.body);
    ASSERT_FALSE(key.has_value()) << c.name;
    EXPECT_EQ(key.error(), c.error) << c.name;
  }
}

TEST(PgpKeyPacket, MaterialKinds) {
  const auto ecdh = bytes_of({v4_head(18), kP256Curve, hex("00 03 05"), hex("03 01 08 07")});
  auto key = parse_body(ecdh);
  ASSERT_TRUE(key.has_value());
  const auto& m = std::get<EcdhMaterial>(key->material);
  EXPECT_EQ(m.curve, EcdhCurve::P256);
  EXPECT_EQ(m.kdf_hash, HashAlgorithm::Sha256);
  EXPECT_EQ(m.wrap_cipher_index, 0);
  EXPECT_EQ(key->creation_time, 0x01020304u);
  EXPECT_EQ(key->algorithm, 18);

  const auto ecdh25519 = bytes_of({v4_head(18), kCurve25519, prefixed_point(), hex("03 01 0B 09")});
  key = parse_body(ecdh25519);
  ASSERT_TRUE(key.has_value());
  const auto& m2 = std::get<EcdhMaterial>(key->material);
  EXPECT_EQ(m2.kdf_hash, HashAlgorithm::Sha224);
  EXPECT_EQ(m2.wrap_cipher_index, 2);
  EXPECT_EQ(m2.point.size(), 32u);

  EXPECT_EQ(parse_body(bytes_of({v4_head(18), kP256Curve, hex("00 03 05"), hex("03 01 02 07")})).error(),
            Error::UnknownAlgorithm);
  EXPECT_EQ(parse_body(bytes_of({v4_head(18), kP256Curve, hex("00 03 05"), hex("04 01 08 07")})).error(),
            Error::Malformed);

  // ML-KEM-768 with X25519 is read in both versions.
  const auto mlkem = filled(32 + 1184, 1);
  EXPECT_TRUE(std::holds_alternative<MlKemMaterial>(parse_body(bytes_of({v4_head(35), mlkem}))->material));
  EXPECT_TRUE(std::holds_alternative<MlKemMaterial>(
      parse_body(bytes_of({v6_head(35, 32 + 1184), mlkem}))->material));
  EXPECT_EQ(parse_body(bytes_of({v4_head(1), hex("00 03 05 00 02 03")}))->material.index(), 0u);
}

TEST(PgpKeyPacket, CurveOids) {
  struct Case {
    const char* oid;
    std::optional<CurveOid> curve;
    Error error;
  };
  const Case cases[] = {
      {"05 2B 81 04 00 22", CurveOid::P384, {}},
      {"05 2B 81 04 00 23", CurveOid::P521, {}},
      {"09 2B 24 03 03 02 08 01 01 07", std::nullopt, Error::BrainpoolNotSupported},
      {"06 2B 81 04 00 22 01", std::nullopt, Error::UnknownAlgorithm},
      {"03 2B 81", std::nullopt, Error::Malformed},
      {"", std::nullopt, Error::Malformed},
  };
  for (const Case& c : cases) {
    const auto input = hex(c.oid);
    platform::codec::Cursor cursor(Bytes(input.data(), input.size()));
    auto oid = read_curve_oid(cursor);
    if (c.curve) {
      ASSERT_TRUE(oid.has_value()) << c.oid;
      EXPECT_EQ(*oid, *c.curve);
    } else {
      ASSERT_FALSE(oid.has_value()) << c.oid;
      EXPECT_EQ(oid.error(), c.error) << c.oid;
    }
  }
}

TEST(PgpKeyPacket, Mpis) {
  const auto input = hex("00 00 00 09 01 FF 00 09 01");
  platform::codec::Cursor cursor(Bytes(input.data(), input.size()));
  EXPECT_EQ(read_mpi(cursor)->size(), 0u);
  EXPECT_EQ(read_mpi(cursor)->size(), 2u);
  EXPECT_EQ(read_mpi(cursor).error(), Error::Malformed);
}

TEST(PgpKeyPacket, Fingerprints) {
  const auto v4 = bytes_of({v4_head(27), filled(32, 7)});
  const auto v6 = bytes_of({v6_head(27, 32), filled(32, 7)});
  const auto k4 = parse_body(v4);
  const auto k6 = parse_body(v6);
  ASSERT_TRUE(k4 && k6);
  // Version 4: SHA-1 over 99, a two-octet length and the body.
  std::vector<std::uint8_t> framed4 = bytes_of({{0x99, 0x00, 0x26}, v4});
  EXPECT_EQ(k4->fingerprint.kind, Fingerprint::Kind::PgpV4);
  EXPECT_EQ(as_text(k4->fingerprint.bytes()),
            digest(HashAlgorithm::Sha1, {Bytes(framed4.data(), framed4.size())}));
  // Version 6: SHA-256 over 9B, a four-octet length and the body.
  std::vector<std::uint8_t> framed6 = bytes_of({{0x9B, 0x00, 0x00, 0x00, 0x2A}, v6});
  EXPECT_EQ(k6->fingerprint.kind, Fingerprint::Kind::PgpV6);
  EXPECT_EQ(as_text(k6->fingerprint.bytes()),
            digest(HashAlgorithm::Sha256, {Bytes(framed6.data(), framed6.size())}));
  EXPECT_TRUE(bytes_equal(k4->key_id(), k4->fingerprint.bytes().last(8)));
  EXPECT_TRUE(bytes_equal(k6->key_id(), k6->fingerprint.bytes().first(8)));
  // A fixed vector: SHA-1 of 99 00 06 04 00 00 00 00 19 (an empty v4 body head).
  const auto head = hex("04 00 00 00 00 19");
  EXPECT_EQ(as_text(fingerprint(KeyVersion::V4, Bytes(head.data(), head.size())).bytes()),
            digest(HashAlgorithm::Sha1, {as_bytes(std::string("\x99\x00\x06\x04\x00\x00\x00\x00\x19", 9))}));
}

TEST(PgpKeyPacket, KeyErrorsOfThePacketReader) {
  struct Case {
    std::vector<std::uint8_t> body;
    KeyError error;
  };
  const Case cases[] = {
      {bytes_of({{5, 1, 2, 3, 4, 27}, filled(32, 1)}), KeyError::UnsupportedVersion},
      {bytes_of({v4_head(16)}), KeyError::ElGamal},
      {v4_head(17), KeyError::UnsupportedPrimaryAlgorithm},
      {bytes_of({v4_head(19), hex("09 2B 24 03 03 02 08 01 01 07")}), KeyError::UnsupportedCurve},
      {v4_head(99), KeyError::UnsupportedEncryptionAlgorithm},
      {v4_head(27), KeyError::MalformedOpenPgp},
  };
  for (const Case& c : cases) {
    auto key = read_key_packet(Bytes(c.body.data(), c.body.size()));
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error(), c.error);
  }
}

}  // namespace
}  // namespace generic::crypto::pgp::key
