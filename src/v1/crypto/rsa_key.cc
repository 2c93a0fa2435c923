#include "v1/crypto/rsa_key.h"

#include <string>

#include <openssl/x509.h>

#include "generic/crypto/der/der.h"

namespace v1::crypto {

using namespace generic::crypto::der;

std::optional<PKey> build_rsa_public_key(Bytes n, Bytes e) {
  static constexpr std::uint8_t kRsaAlgorithm[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                                   0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};
  const std::size_t inner = unsigned_integer_size(n) + unsigned_integer_size(e);
  const std::size_t rsa_key = header_size(inner) + inner;
  const std::size_t bit_string = 1 + rsa_key;
  const std::size_t spki = sizeof(kRsaAlgorithm) + header_size(bit_string) + bit_string;
  std::string out;
  out.reserve(header_size(spki) + spki);
  write_header(out, kSequence, spki);
  out.append(reinterpret_cast<const char*>(kRsaAlgorithm), sizeof(kRsaAlgorithm));
  write_header(out, kBitString, bit_string);
  out += '\0';
  write_rsa_public_key(out, n, e);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(out.data());
  PKey key = adopt_pkey(d2i_PUBKEY(nullptr, &p, static_cast<long>(out.size())));
  if (!key) return std::nullopt;
  const int type = EVP_PKEY_get_base_id(key.get());
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_RSA_PSS) return std::nullopt;
  const int bits = EVP_PKEY_get_bits(key.get());
  if (bits < 2048 || bits > 8192) return std::nullopt;
  return key;
}

}  // namespace v1::crypto
