// VapidSigner: what signs VAPID tokens for Web Push: the P-256 private key of
// the settings, the contact URI for the tokens' "sub" claim, and a token
// cache shared by reference count behind a lock (filled by the Web Push
// sender), hashed under keys drawn at random when it is made.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

struct evp_pkey_st;  // the crypto library's key type

namespace generic::webpush {

struct VapidSigner {
  // Hashes cache keys with SipHash-1-3 under the cache's own random keys.
  struct Hash {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
    std::size_t operator()(const std::string& key) const;
  };
  struct Cache {
    explicit Cache(Hash hash) : entries(16, hash) {}
    std::mutex lock;
    std::unordered_map<std::string, std::string, Hash> entries;  // guarded by lock
  };

  std::shared_ptr<evp_pkey_st> key;
  std::optional<std::string> contact;
  std::shared_ptr<Cache> cache;

  // Takes the key and the contact as they are, with a new empty cache.
  static VapidSigner create(std::shared_ptr<evp_pkey_st> key, std::optional<std::string> contact);
};

}  // namespace generic::webpush
