#include "generic/crypto/pgp/key/key_packet.h"

#include <algorithm>

#include "generic/crypto/verify.h"

namespace generic::crypto::pgp::key {

namespace {

using platform::codec::Cursor;

constexpr std::uint8_t kP256Oid[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
constexpr std::uint8_t kP384Oid[] = {0x2B, 0x81, 0x04, 0x00, 0x22};
constexpr std::uint8_t kP521Oid[] = {0x2B, 0x81, 0x04, 0x00, 0x23};
constexpr std::uint8_t kEd25519LegacyOid[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0xDA, 0x47, 0x0F, 0x01};
constexpr std::uint8_t kCurve25519LegacyOid[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x97, 0x55, 0x01, 0x05, 0x01};
constexpr std::uint8_t kBrainpoolPrefix[] = {0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01};

std::expected<Bytes, Error> take_key_bytes(Cursor& cursor, std::size_t n) {
  auto bytes = cursor.read_bytes(n);
  if (!bytes) return std::unexpected(Error::Malformed);
  return *bytes;
}

// A point MPI of 33 octets starting with 0x40: the 32 octets after it.
std::expected<Bytes, Error> read_prefixed_25519_point(Cursor& cursor) {
  auto point = read_mpi(cursor);
  if (!point) return point;
  if (point->size() != 33 || (*point)[0] != 0x40) return std::unexpected(Error::Malformed);
  return point->subspan(1);
}

std::expected<EcCurve, Error> ecdsa_curve(CurveOid oid) {
  switch (oid) {
    case CurveOid::P256: return EcCurve::P256;
    case CurveOid::P384: return EcCurve::P384;
    case CurveOid::P521: return EcCurve::P521;
    default: return std::unexpected(Error::UnknownAlgorithm);
  }
}

std::expected<KeyMaterial, Error> read_ecdh_material(Cursor& cursor, KeyVersion version) {
  auto oid = read_curve_oid(cursor);
  if (!oid) return std::unexpected(oid.error());
  EcdhMaterial m{};
  switch (*oid) {
    case CurveOid::P256: m.curve = EcdhCurve::P256; break;
    case CurveOid::P384: m.curve = EcdhCurve::P384; break;
    case CurveOid::P521: m.curve = EcdhCurve::P521; break;
    case CurveOid::Curve25519Legacy:
      if (version != KeyVersion::V4) return std::unexpected(Error::UnknownAlgorithm);
      m.curve = EcdhCurve::Curve25519Legacy;
      break;
    default: return std::unexpected(Error::UnknownAlgorithm);
  }
  if (m.curve == EcdhCurve::Curve25519Legacy) {
    auto point = read_prefixed_25519_point(cursor);
    if (!point) return std::unexpected(point.error());
    m.point = *point;
  } else {
    auto point = read_mpi(cursor);
    if (!point) return std::unexpected(point.error());
    m.point = *point;
  }
  const auto length = cursor.read_u8();
  if (!length || *length != 3 || cursor.remaining() < 3) return std::unexpected(Error::Malformed);
  if (*cursor.read_u8() != 1) return std::unexpected(Error::Malformed);
  m.kdf_hash_id = *cursor.read_u8();
  switch (m.kdf_hash_id) {
    case 8: m.kdf_hash = HashAlgorithm::Sha256; break;
    case 9: m.kdf_hash = HashAlgorithm::Sha384; break;
    case 10: m.kdf_hash = HashAlgorithm::Sha512; break;
    case 11: m.kdf_hash = HashAlgorithm::Sha224; break;
    default: return std::unexpected(Error::UnknownAlgorithm);
  }
  m.wrap_cipher_id = *cursor.read_u8();
  if (m.wrap_cipher_id < 7 || m.wrap_cipher_id > 9) return std::unexpected(Error::UnknownAlgorithm);
  m.wrap_cipher_index = static_cast<std::uint8_t>(m.wrap_cipher_id - 7);
  return m;
}

template <class Composite, class Level>
std::expected<KeyMaterial, Error> read_composite(Cursor& cursor, Level level, std::size_t classical,
                                                 std::size_t pq) {
  auto c = take_key_bytes(cursor, classical);
  if (!c) return std::unexpected(c.error());
  auto q = take_key_bytes(cursor, pq);
  if (!q) return std::unexpected(q.error());
  return Composite{level, *c, *q};
}

template <class Fixed>
std::expected<KeyMaterial, Error> read_fixed(Cursor& cursor, std::size_t n) {
  auto k = take_key_bytes(cursor, n);
  if (!k) return std::unexpected(k.error());
  return Fixed{*k};
}

}  // namespace

Bytes curve_oid_bytes(EcdhCurve curve) {
  switch (curve) {
    case EcdhCurve::P256: return kP256Oid;
    case EcdhCurve::P384: return kP384Oid;
    case EcdhCurve::P521: return kP521Oid;
    case EcdhCurve::Curve25519Legacy: return kCurve25519LegacyOid;
  }
  return kP256Oid;
}

std::expected<CurveOid, Error> read_curve_oid(Cursor& cursor) {
  const auto length = cursor.read_u8();
  if (!length) return std::unexpected(Error::Malformed);
  const auto oid = cursor.read_bytes(*length);
  if (!oid) return std::unexpected(Error::Malformed);
  const auto is = [&](std::span<const std::uint8_t> known) { return bytes_equal(*oid, known); };
  if (is(kP384Oid)) return CurveOid::P384;
  if (is(kP521Oid)) return CurveOid::P521;
  if (is(kP256Oid)) return CurveOid::P256;
  if (is(kEd25519LegacyOid)) return CurveOid::Ed25519Legacy;
  if (is(kCurve25519LegacyOid)) return CurveOid::Curve25519Legacy;
  if (oid->size() >= 8 && bytes_equal(oid->first(8), kBrainpoolPrefix)) {
    return std::unexpected(Error::BrainpoolNotSupported);
  }
  return std::unexpected(Error::UnknownAlgorithm);
}

std::expected<Bytes, Error> read_mpi(Cursor& cursor) {
  const auto bits = cursor.read_fixed_be<std::uint16_t>();
  if (!bits) return std::unexpected(Error::Malformed);
  const auto octets = cursor.read_bytes((static_cast<std::size_t>(*bits) + 7) / 8);
  if (!octets) return std::unexpected(Error::Malformed);
  return *octets;
}

std::expected<KeyMaterial, Error> parse_key_material(std::uint8_t algorithm, Cursor& cursor, KeyVersion version) {
  const bool v4 = version == KeyVersion::V4;
  switch (algorithm) {
    case 1:
    case 2:
    case 3: {
      auto n = read_mpi(cursor);
      if (!n) return std::unexpected(n.error());
      auto e = read_mpi(cursor);
      if (!e) return std::unexpected(e.error());
      return RsaMaterial{*n, *e};
    }
    case 16:
    case 20: return std::unexpected(Error::ElgamalNotSupported);
    case 17: return std::unexpected(Error::UnimplementedAlgorithm);
    case 18: return read_ecdh_material(cursor, version);
    case 19: {
      auto oid = read_curve_oid(cursor);
      if (!oid) return std::unexpected(oid.error());
      auto curve = ecdsa_curve(*oid);
      if (!curve) return std::unexpected(curve.error());
      auto point = read_mpi(cursor);
      if (!point) return std::unexpected(point.error());
      return EcdsaMaterial{*curve, *point};
    }
    case 22: {
      if (!v4) return std::unexpected(Error::UnknownAlgorithm);
      auto oid = read_curve_oid(cursor);
      if (!oid) return std::unexpected(oid.error());
      if (*oid != CurveOid::Ed25519Legacy) return std::unexpected(Error::UnknownAlgorithm);
      auto point = read_prefixed_25519_point(cursor);
      if (!point) return std::unexpected(point.error());
      return EdDsaLegacyMaterial{*point};
    }
    case 25: return read_fixed<X25519Material>(cursor, 32);
    case 26: return read_fixed<X448Material>(cursor, 56);
    case 27: return read_fixed<Ed25519Material>(cursor, 32);
    case 28: return read_fixed<Ed448Material>(cursor, 57);
    case 30:
      if (v4) return std::unexpected(Error::UnknownAlgorithm);
      return read_composite<MlDsaMaterial>(cursor, MlDsaCompositeLevel::MlDsa65, 32, 1952);
    case 31:
      if (v4) return std::unexpected(Error::UnknownAlgorithm);
      return read_composite<MlDsaMaterial>(cursor, MlDsaCompositeLevel::MlDsa87, 57, 2592);
    case 32:
    case 33:
    case 34: return std::unexpected(Error::UnimplementedAlgorithm);
    case 35: return read_composite<MlKemMaterial>(cursor, MlKemLevel::MlKem768, 32, 1184);
    case 36:
      if (v4) return std::unexpected(Error::UnknownAlgorithm);
      return read_composite<MlKemMaterial>(cursor, MlKemLevel::MlKem1024, 56, 1568);
    default: return std::unexpected(Error::UnknownAlgorithm);
  }
}

Fingerprint fingerprint(KeyVersion version, Bytes body) {
  const std::size_t n = body.size();
  if (version == KeyVersion::V4) {
    const std::uint8_t head[3] = {0x99, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    const std::string d = digest(HashAlgorithm::Sha1, {Bytes(head), body});
    return Fingerprint::make(Fingerprint::Kind::PgpV4, as_bytes(d));
  }
  const std::uint8_t head[5] = {0x9B, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  const std::string d = digest(HashAlgorithm::Sha256, {Bytes(head), body});
  return Fingerprint::make(Fingerprint::Kind::PgpV6, as_bytes(d));
}

std::expected<PublicKey, Error> PublicKey::parse(Bytes body) {
  if (body.empty()) return std::unexpected(Error::Malformed);
  KeyVersion version;
  if (body[0] == 4) {
    version = KeyVersion::V4;
  } else if (body[0] == 6) {
    version = KeyVersion::V6;
  } else {
    return std::unexpected(Error::UnsupportedKeyVersion);
  }
  if (body.size() < 6) return std::unexpected(Error::Malformed);
  const std::uint32_t creation = static_cast<std::uint32_t>(body[1]) << 24 | static_cast<std::uint32_t>(body[2]) << 16 |
                                 static_cast<std::uint32_t>(body[3]) << 8 | body[4];
  const std::uint8_t algorithm = body[5];
  Bytes material_bytes;
  if (version == KeyVersion::V4) {
    material_bytes = body.subspan(6);
  } else {
    if (body.size() < 10) return std::unexpected(Error::Malformed);
    const std::size_t length = static_cast<std::size_t>(body[6]) << 24 | static_cast<std::size_t>(body[7]) << 16 |
                               static_cast<std::size_t>(body[8]) << 8 | body[9];
    if (length != body.size() - 10) return std::unexpected(Error::Malformed);
    material_bytes = body.subspan(10, length);
  }
  Cursor cursor(material_bytes);
  auto material = parse_key_material(algorithm, cursor, version);
  if (!material) return std::unexpected(material.error());
  if (!cursor.at_end()) return std::unexpected(Error::Malformed);
  return PublicKey{body, *material, creation, algorithm, key::fingerprint(version, body), version};
}

Bytes PublicKey::key_id() const {
  const Bytes f = fingerprint.bytes();
  return version == KeyVersion::V4 ? f.last(8) : f.first(8);
}

KeyError key_error_of(Error error) {
  switch (error) {
    case Error::UnsupportedKeyVersion: return KeyError::UnsupportedVersion;
    case Error::UnimplementedAlgorithm: return KeyError::UnsupportedPrimaryAlgorithm;
    case Error::UnknownAlgorithm: return KeyError::UnsupportedEncryptionAlgorithm;
    case Error::ElgamalNotSupported: return KeyError::ElGamal;
    case Error::BrainpoolNotSupported: return KeyError::UnsupportedCurve;
    case Error::InvalidPublicKey: return KeyError::InvalidPublicKey;
    default: return KeyError::MalformedOpenPgp;
  }
}

std::expected<PublicKey, KeyError> read_key_packet(Bytes body) {
  auto key = PublicKey::parse(body);
  if (!key) return std::unexpected(key_error_of(key.error()));
  return *key;
}

}  // namespace generic::crypto::pgp::key
