#include "generic/webpush/vapid_signer.h"

#include <openssl/rand.h>

#include <cstdlib>

#include "platform/hash/siphash.h"

namespace generic::webpush {

std::size_t VapidSigner::Hash::operator()(const std::string& key) const {
  return std::size_t(platform::hash::siphash13(k0, k1, key));
}

VapidSigner VapidSigner::create(std::shared_ptr<evp_pkey_st> key, std::optional<std::string> contact) {
  Hash hash;
  std::uint64_t words[2];
  if (RAND_bytes(reinterpret_cast<unsigned char*>(words), sizeof words) != 1) std::abort();
  hash.k0 = words[0];
  hash.k1 = words[1];
  return VapidSigner{std::move(key), std::move(contact), std::make_shared<Cache>(hash)};
}

}  // namespace generic::webpush
