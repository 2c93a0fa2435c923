#include "generic/crypto/verify.h"

#include <memory>
#include <optional>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace generic::crypto {

namespace {

using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using BigNum = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

bool hash_in(HashAlgorithm h, std::initializer_list<HashAlgorithm> allowed) {
  for (HashAlgorithm a : allowed) {
    if (a == h) return true;
  }
  return false;
}

const char* curve_group_name(EcCurve curve) {
  switch (curve) {
    case EcCurve::P256: return "P-256";
    case EcCurve::P384: return "P-384";
    case EcCurve::P521: return "P-521";
  }
  return "P-256";
}

// The order of the Ed448 group; S must lie below it.
constexpr const char* kEd448Order =
    "3FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7CCA23E9C44EDB49AED63690216CC2728DC58F552378C292AB5844F3";

using BnCtx = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;

BigNum new_bn() { return BigNum(BN_new(), BN_free); }

// Whether 57 octets are the canonical encoding of an Edwards448 point
// (RFC 8032 section 5.2.3): the seven low bits of the last octet zero, y
// below p, x^2 = (y^2 - 1) / (d y^2 - 1) solvable, and not x = 0 with the
// sign bit set. p = 2^448 - 2^224 - 1 is 3 mod 4, so the root is
// u^3 v (u^5 v^3)^((p - 3) / 4).
bool ed448_point_is_canonical(Bytes encoding) {
  if (encoding.size() != 57 || (encoding[56] & 0x7F) != 0) return false;
  const bool x_sign = (encoding[56] & 0x80) != 0;
  BnCtx ctx(BN_CTX_new(), BN_CTX_free);
  BigNum p = new_bn(), y = new_bn(), d = new_bn(), u = new_bn(), v = new_bn(), t = new_bn(), w = new_bn(),
         x = new_bn(), e = new_bn();
  if (!ctx || !p || !y || !d || !u || !v || !t || !w || !x || !e) return false;
  // p = 2^448 - 2^224 - 1
  BN_set_bit(p.get(), 448);
  BN_set_bit(t.get(), 224);
  BN_sub(p.get(), p.get(), t.get());
  BN_sub_word(p.get(), 1);
  if (BN_lebin2bn(encoding.data(), 56, y.get()) == nullptr || BN_cmp(y.get(), p.get()) >= 0) return false;
  // d = -39081 mod p
  BN_copy(d.get(), p.get());
  BN_sub_word(d.get(), 39081);
  BN_mod_sqr(t.get(), y.get(), p.get(), ctx.get());             // y^2
  BN_copy(u.get(), t.get());
  BN_add(u.get(), u.get(), p.get());
  BN_sub_word(u.get(), 1);
  BN_nnmod(u.get(), u.get(), p.get(), ctx.get());               // u = y^2 - 1
  BN_mod_mul(v.get(), d.get(), t.get(), p.get(), ctx.get());
  BN_add(v.get(), v.get(), p.get());
  BN_sub_word(v.get(), 1);
  BN_nnmod(v.get(), v.get(), p.get(), ctx.get());               // v = d y^2 - 1
  // w = u^5 v^3, x = u^3 v w^((p-3)/4)
  BN_mod_sqr(t.get(), u.get(), p.get(), ctx.get());             // u^2
  BN_mod_mul(x.get(), t.get(), u.get(), p.get(), ctx.get());    // u^3
  BN_mod_mul(w.get(), x.get(), t.get(), p.get(), ctx.get());    // u^5
  BN_mod_sqr(t.get(), v.get(), p.get(), ctx.get());             // v^2
  BN_mod_mul(t.get(), t.get(), v.get(), p.get(), ctx.get());    // v^3
  BN_mod_mul(w.get(), w.get(), t.get(), p.get(), ctx.get());    // u^5 v^3
  BN_copy(e.get(), p.get());
  BN_sub_word(e.get(), 3);
  BN_rshift(e.get(), e.get(), 2);
  BN_mod_exp(w.get(), w.get(), e.get(), p.get(), ctx.get());
  BN_mod_mul(x.get(), x.get(), v.get(), p.get(), ctx.get());
  BN_mod_mul(x.get(), x.get(), w.get(), p.get(), ctx.get());    // candidate root
  BN_mod_sqr(t.get(), x.get(), p.get(), ctx.get());
  BN_mod_mul(t.get(), t.get(), v.get(), p.get(), ctx.get());    // v x^2
  if (BN_cmp(t.get(), u.get()) != 0) return false;
  return !(BN_is_zero(x.get()) && x_sign);
}

// Pure Ed448 with an empty context. The key, R and S are checked here so
// that a bad key and a bad signature are told apart; the group equation is
// the library's.
std::expected<void, Error> verify_ed448(Bytes public_key, Bytes message, Bytes signature) {
  if (public_key.size() != 57) return std::unexpected(Error::InvalidPublicKey);
  if (signature.size() != 114) return std::unexpected(Error::BadSignature);
  if (!ed448_point_is_canonical(public_key)) return std::unexpected(Error::InvalidPublicKey);
  if (!ed448_point_is_canonical(signature.first(57))) return std::unexpected(Error::BadSignature);
  const Bytes s = signature.subspan(57);
  BigNum s_value(BN_lebin2bn(s.data(), static_cast<int>(s.size()), nullptr), BN_free);
  BIGNUM* order_raw = nullptr;
  BN_hex2bn(&order_raw, kEd448Order);
  BigNum order(order_raw, BN_free);
  if (!s_value || !order || BN_cmp(s_value.get(), order.get()) >= 0) return std::unexpected(Error::BadSignature);
  auto key = raw_public_key(EVP_PKEY_ED448, public_key);
  if (!key) return std::unexpected(Error::InvalidPublicKey);
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1) {
    return std::unexpected(Error::InvalidPublicKey);
  }
  if (EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) != 1) {
    return std::unexpected(Error::BadSignature);
  }
  return {};
}

std::optional<PKey> rsa_public_key(Bytes rsa_public_key_der) {
  const unsigned char* p = rsa_public_key_der.data();
  PKey key = adopt_pkey(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(rsa_public_key_der.size())));
  if (!key) return std::nullopt;
  return key;
}

}  // namespace

const EVP_MD* evp_digest(HashAlgorithm hash) {
  switch (hash) {
    case HashAlgorithm::Sha1: return EVP_sha1();
    case HashAlgorithm::Sha224: return EVP_sha224();
    case HashAlgorithm::Sha256: return EVP_sha256();
    case HashAlgorithm::Sha384: return EVP_sha384();
    case HashAlgorithm::Sha512: return EVP_sha512();
    case HashAlgorithm::Sha3_256: return EVP_sha3_256();
    case HashAlgorithm::Sha3_512: return EVP_sha3_512();
  }
  return EVP_sha256();
}

std::string digest(HashAlgorithm hash, std::initializer_list<Bytes> parts) {
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const EVP_MD* md = evp_digest(hash);
  EVP_DigestInit_ex(ctx.get(), md, nullptr);
  for (Bytes part : parts) EVP_DigestUpdate(ctx.get(), part.data(), part.size());
  std::string out(static_cast<std::size_t>(EVP_MD_get_size(md)), '\0');
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len);
  out.resize(len);
  return out;
}

std::expected<VerificationAlgorithm, Error> verification_algorithm(SignatureAlgorithm algorithm) {
  using H = HashAlgorithm;
  const auto unsupported = std::unexpected(Error::UnsupportedSignatureAlgorithm);
  const H h = algorithm.hash();
  switch (algorithm.kind) {
    case SignatureAlgorithm::Kind::RsaPkcs1v15:
      if (!hash_in(h, {H::Sha1, H::Sha256, H::Sha384, H::Sha512})) return unsupported;
      return VerificationAlgorithm{EVP_PKEY_RSA, evp_digest(h), RSA_PKCS1_PADDING, nullptr};
    case SignatureAlgorithm::Kind::RsaPss:
      if (!hash_in(h, {H::Sha256, H::Sha384, H::Sha512})) return unsupported;
      return VerificationAlgorithm{EVP_PKEY_RSA, evp_digest(h), RSA_PKCS1_PSS_PADDING, nullptr};
    case SignatureAlgorithm::Kind::Ecdsa: {
      const EcCurve c = algorithm.curve();
      const bool ok = c == EcCurve::P256   ? hash_in(h, {H::Sha1, H::Sha256, H::Sha384, H::Sha512})
                      : c == EcCurve::P384 ? hash_in(h, {H::Sha256, H::Sha384, H::Sha512})
                                           : hash_in(h, {H::Sha1, H::Sha224, H::Sha256, H::Sha384, H::Sha512});
      if (!ok) return unsupported;
      return VerificationAlgorithm{EVP_PKEY_EC, evp_digest(h), 0, curve_group_name(c)};
    }
    case SignatureAlgorithm::Kind::Ed25519: return VerificationAlgorithm{EVP_PKEY_ED25519, nullptr, 0, nullptr};
    case SignatureAlgorithm::Kind::Ed448:
    case SignatureAlgorithm::Kind::MlDsa: return unsupported;
  }
  return unsupported;
}

std::optional<PKey> ec_public_key(const char* group, Bytes point) {
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!bld) return std::nullopt;
  OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, 0);
  OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), OSSL_PARAM_free);
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return std::nullopt;
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return std::nullopt;
  PKey key = adopt_pkey(raw);
  PkeyCtx check(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
  if (!check || EVP_PKEY_public_check(check.get()) != 1) return std::nullopt;
  return key;
}

std::optional<PKey> raw_public_key(int type, Bytes key) {
  EVP_PKEY* raw = EVP_PKEY_new_raw_public_key(type, nullptr, key.data(), key.size());
  if (raw == nullptr) return std::nullopt;
  return adopt_pkey(raw);
}

std::expected<void, Error> verify_signature(SignatureAlgorithm algorithm, Bytes public_key, Bytes message,
                                            Bytes signature) {
  if (algorithm.kind == SignatureAlgorithm::Kind::Ed448) return verify_ed448(public_key, message, signature);
  auto va = verification_algorithm(algorithm);
  if (!va) return std::unexpected(va.error());
  std::optional<PKey> key;
  switch (va->key_type) {
    case EVP_PKEY_RSA: key = rsa_public_key(public_key); break;
    case EVP_PKEY_EC: key = ec_public_key(va->group, public_key); break;
    default: key = raw_public_key(va->key_type, public_key); break;
  }
  if (!key) return std::unexpected(Error::InvalidPublicKey);
  if (va->key_type == EVP_PKEY_RSA) {
    const int bits = EVP_PKEY_get_bits(key->get());
    if (bits < 2048 || bits > 8192) return std::unexpected(Error::BadSignature);
  }
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, va->md, nullptr, key->get()) != 1) {
    return std::unexpected(Error::BadSignature);
  }
  if (va->rsa_padding != 0) {
    EVP_PKEY_CTX_set_rsa_padding(pctx, va->rsa_padding);
    if (va->rsa_padding == RSA_PKCS1_PSS_PADDING) EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST);
  }
  if (EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) != 1) {
    return std::unexpected(Error::BadSignature);
  }
  return {};
}

}  // namespace generic::crypto
