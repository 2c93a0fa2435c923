#include "v1/common/config/token_key.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

#include "platform/hash/blake3.h"

namespace v1::common::config {

TokenCipher::Block TokenCipher::encrypt_block(const Block& block) const {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  Block out{};
  int len = 0;
  // One raw AES block: ECB without padding is exactly the block cipher.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key_.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data(), &len, block.data(), int(block.size())) != 1 || len != 16)
    std::abort();  // AES-256 is always present in the library
  return out;
}

TokenCipher derive_token_key(std::span<const std::uint8_t> material) {
  auto digest = platform::hash::blake3_derive_key(kTokenKeyContext, material);
  std::array<std::uint8_t, 32> key{};
  std::copy(digest.begin(), digest.end(), key.begin());
  return TokenCipher(key);
}

}  // namespace v1::common::config
