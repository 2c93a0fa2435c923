#include "v1/store/blob_key_entry.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "v1/store/codec/builtin_data.h"

namespace v1::store {
namespace {

std::shared_ptr<const BlobKeyEntry::Secret> share(const BlobKeyEntry::Secret& s) {
  return std::shared_ptr<const BlobKeyEntry::Secret>(new BlobKeyEntry::Secret(s), [](const BlobKeyEntry::Secret* p) {
    OPENSSL_cleanse(const_cast<BlobKeyEntry::Secret*>(p)->data(), p->size());
    delete p;
  });
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view blob_key_error_text(BlobKeyError e) {
  return e == BlobKeyError::NotBase64 ? "Symmetric key is not valid base64"
                                      : "Symmetric key must decode to exactly 32 bytes";
}

std::expected<BlobKeyEntry, BlobKeyError> BlobKeyEntry::create(uint32_t key_id, uint16_t cipher,
                                                               std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (text.size() % 4 != 0) return std::unexpected(BlobKeyError::NotBase64);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                       c == '/';
    const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
    if (!alpha && !pad) return std::unexpected(BlobKeyError::NotBase64);
  }
  std::vector<uint8_t> out((text.size() + 3) / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::unexpected(BlobKeyError::NotBase64);
  std::size_t len = static_cast<std::size_t>(n);
  if (!text.empty() && text.back() == '=') --len;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --len;
  if (len != 32) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::unexpected(BlobKeyError::WrongLength);
  }
  Secret secret;
  std::copy_n(out.begin(), 32, secret.begin());
  OPENSSL_cleanse(out.data(), out.size());
  BlobKeyEntry entry(key_id, cipher, share(secret));
  OPENSSL_cleanse(secret.data(), secret.size());
  return entry;
}

BlobKeyEntry BlobKeyEntry::from_secret(uint32_t key_id, uint16_t cipher, const Secret& secret) {
  return BlobKeyEntry(key_id, cipher, share(secret));
}

std::string blob_key_fingerprint(const BlobKeyEntry& key) {
  std::array<unsigned char, kFingerprintLabel.size() + 1> info{};
  std::copy(kFingerprintLabel.begin(), kFingerprintLabel.end(), info.begin());
  info.back() = static_cast<unsigned char>(key.cipher());
  std::array<unsigned char, 16> out{};
  std::size_t out_len = out.size();
  const auto& label = codec::blob_codec::kBlobKeyLabel;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  const bool ok =
      ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) == 1 &&
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(label.data()),
                                  static_cast<int>(label.size())) == 1 &&
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), key.secret().data(), static_cast<int>(key.secret().size())) == 1 &&
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info.data(), static_cast<int>(info.size())) == 1 &&
      EVP_PKEY_derive(ctx.get(), out.data(), &out_len) == 1;
  if (!ok) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : out) {
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 15]);
  }
  return text;
}

}  // namespace v1::store
