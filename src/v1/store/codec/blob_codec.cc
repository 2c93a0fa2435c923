// The blob codec; the layout is described in blob_codec.h.
#include "v1/store/codec/blob_codec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>

#include "platform/codec/fixed.h"
#include "platform/compress/lz4.h"
#include "v1/store/codec/builtin_data.h"
#include "v1/store/codec/compress.h"

namespace v1::store::codec::blob_codec {
namespace {

constexpr std::size_t kTag = 16;
constexpr std::size_t kSalt = 16;
constexpr std::size_t kOverhead = kTag + kSalt + 4 + 1;  // 37

Error crypto_error(std::string_view what) {
  return Error(trc::StoreEvent::CryptoError).details(what).caused_by(TW_TRC_LOCATION);
}

Error decrypt_error(std::optional<uint32_t> id, ByteView blob_key, std::string_view details) {
  Error e(trc::StoreEvent::DecryptError);
  if (id) e.ctx(trc::Key::Id, trc::Value::uint(*id));
  e.ctx(trc::Key::Key, trc::Value::from_bytes(blob_key));
  return std::move(e).details(details);
}

const EVP_CIPHER* cipher_of(uint16_t cipher) {
  return cipher == 1 ? EVP_chacha20_poly1305() : EVP_aes_256_gcm();
}

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

Bytes associated_data(uint32_t key_id, uint8_t trailer, ByteView blob_key) {
  Bytes aad;
  aad.reserve(5 + blob_key.size());
  platform::codec::put_u32_le(aad, key_id);
  aad.push_back(trailer);
  aad.insert(aad.end(), blob_key.begin(), blob_key.end());
  return aad;
}

// Seals `buf[0..len)` in place; returns the tag.
bool seal(const DerivedKey& k, const Bytes& aad, uint8_t* buf, std::size_t len, std::array<uint8_t, kTag>& tag) {
  if (len > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  CipherCtx c;
  int out = 0;
  return c.ctx && EVP_EncryptInit_ex(c.ctx, cipher_of(k.cipher), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_IVLEN, 12, nullptr) == 1 &&
         EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k.key.data(), k.nonce.data()) == 1 &&
         EVP_EncryptUpdate(c.ctx, nullptr, &out, aad.data(), static_cast<int>(aad.size())) == 1 &&
         (len == 0 || EVP_EncryptUpdate(c.ctx, buf, &out, buf, static_cast<int>(len)) == 1) &&
         EVP_EncryptFinal_ex(c.ctx, buf + len, &out) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_GET_TAG, kTag, tag.data()) == 1;
}

// Opens `buf[0..len)` in place against `tag`.
bool open(const DerivedKey& k, const Bytes& aad, uint8_t* buf, std::size_t len, const uint8_t* tag) {
  if (len > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  CipherCtx c;
  int out = 0;
  std::array<uint8_t, kTag> t;
  std::copy_n(tag, kTag, t.begin());
  return c.ctx && EVP_DecryptInit_ex(c.ctx, cipher_of(k.cipher), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_IVLEN, 12, nullptr) == 1 &&
         EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k.key.data(), k.nonce.data()) == 1 &&
         EVP_DecryptUpdate(c.ctx, nullptr, &out, aad.data(), static_cast<int>(aad.size())) == 1 &&
         (len == 0 || EVP_DecryptUpdate(c.ctx, buf, &out, buf, static_cast<int>(len)) == 1) &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_TAG, kTag, t.data()) == 1 &&
         EVP_DecryptFinal_ex(c.ctx, buf + len, &out) == 1;
}

}  // namespace

DerivedKey::~DerivedKey() {
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(nonce.data(), nonce.size());
}

KeyRing KeyRing::from_keys(std::vector<BlobKeyEntry> keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const BlobKeyEntry& a, const BlobKeyEntry& b) { return a.key_id() < b.key_id(); });
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const BlobKeyEntry& a, const BlobKeyEntry& b) { return a.key_id() == b.key_id(); }),
             keys.end());
  KeyRing ring;
  ring.entries_ = std::make_shared<const std::vector<BlobKeyEntry>>(std::move(keys));
  return ring;
}

const BlobKeyEntry* KeyRing::find(uint32_t key_id) const {
  auto it = std::lower_bound(entries_->begin(), entries_->end(), key_id,
                             [](const BlobKeyEntry& e, uint32_t id) { return e.key_id() < id; });
  return it != entries_->end() && it->key_id() == key_id ? &*it : nullptr;
}

Result<DerivedKey> derive_key(const BlobKeyEntry& entry, const std::array<uint8_t, 16>& salt) {
  std::array<uint8_t, 1 + kSalt> info;
  info[0] = static_cast<uint8_t>(entry.cipher());
  std::copy(salt.begin(), salt.end(), info.begin() + 1);
  std::array<uint8_t, 44> okm;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  std::size_t len = okm.size();
  const bool ok = ctx != nullptr && EVP_PKEY_derive_init(ctx) == 1 &&
                  EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
                  EVP_PKEY_CTX_set1_hkdf_salt(ctx, reinterpret_cast<const unsigned char*>(kBlobKeyLabel.data()),
                                              static_cast<int>(kBlobKeyLabel.size())) == 1 &&
                  EVP_PKEY_CTX_set1_hkdf_key(ctx, entry.secret().data(), static_cast<int>(entry.secret().size())) == 1 &&
                  EVP_PKEY_CTX_add1_hkdf_info(ctx, info.data(), static_cast<int>(info.size())) == 1 &&
                  EVP_PKEY_derive(ctx, okm.data(), &len) == 1 && len == okm.size();
  EVP_PKEY_CTX_free(ctx);
  if (!ok) return std::unexpected(crypto_error("derive"));
  if (entry.cipher() > 1) {
    OPENSSL_cleanse(okm.data(), okm.size());
    return std::unexpected(crypto_error("key"));
  }
  DerivedKey out;
  out.cipher = entry.cipher();
  std::copy_n(okm.begin(), 32, out.key.begin());
  std::copy_n(okm.begin() + 32, 12, out.nonce.begin());
  OPENSSL_cleanse(okm.data(), okm.size());
  return out;
}

Error decompress_error(ByteView blob_key, std::string reason) {
  return std::move(Error(trc::StoreEvent::DecompressError).reason(std::move(reason)).ctx(trc::Key::Key,
                                                                                         trc::Value::from_bytes(blob_key)))
      .caused_by(TW_TRC_LOCATION);
}

Result<Bytes> encode(ByteView blob_key, ByteView data, CompressionAlgo algo, const Encryption& encryption) {
  if (const auto* missing = std::get_if<MissingKey>(&encryption)) {
    return std::unexpected(decrypt_error(missing->key_id, blob_key, "Encryption key not available"));
  }
  const BlobKeyEntry* entry = std::get_if<BlobKeyEntry>(&encryption);
  const std::size_t spare = entry ? kOverhead : 1;

  Bytes out;
  uint8_t c = 0;
  if (algo == CompressionAlgo::Zstd) {
    auto frame = compress::zstd_compress(compress::kNoDictionary, data, spare);
    if (frame && frame->size() < data.size()) {
      out = std::move(*frame);
      c = 2;
    }
  } else if (algo == CompressionAlgo::Lz4 && data.size() < (uint64_t{1} << 32)) {
    Bytes block = platform::compress::lz4_compress_block(data);
    if (block.size() + 4 < data.size()) {
      out.reserve(block.size() + 4 + spare);
      platform::codec::put_u32_le(out, static_cast<uint32_t>(data.size()));
      out.insert(out.end(), block.begin(), block.end());
      c = 1;
    }
  }
  if (c == 0) {
    out.reserve(data.size() + spare);
    out.assign(data.begin(), data.end());
  }

  if (entry == nullptr) {
    out.push_back(c == 0 ? 0x00 : static_cast<uint8_t>(0xA0 + c));
    return out;
  }
  std::array<uint8_t, kSalt> salt;
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::unexpected(crypto_error("seal"));
  const uint8_t trailer = static_cast<uint8_t>(0xB0 + c);
  auto key = derive_key(*entry, salt);
  if (!key) return std::unexpected(std::move(key.error()));
  const Bytes aad = associated_data(entry->key_id(), trailer, blob_key);
  std::array<uint8_t, kTag> tag;
  const std::size_t len = out.size();
  out.resize(len + 16);  // room for a cipher that writes on finishing (none of ours does)
  if (!seal(*key, aad, out.data(), len, tag)) return std::unexpected(crypto_error("seal"));
  out.resize(len);
  out.insert(out.end(), tag.begin(), tag.end());
  out.insert(out.end(), salt.begin(), salt.end());
  platform::codec::put_u32_le(out, entry->key_id());
  out.push_back(trailer);
  return out;
}

Result<Bytes> decode(ByteView blob_key, ByteView stored, const KeyRing& ring) {
  const std::size_t n = stored.size();
  if (n == 0) return Bytes{};
  const uint8_t t = stored[n - 1];
  if (t == 0x00) return Bytes(stored.begin(), stored.end() - 1);
  const bool known = t == 0xA0 || t == 0xA1 || t == 0xA2 || t == 0xB0 || t == 0xB1 || t == 0xB2;
  if (!known) return Bytes(stored.begin(), stored.end());

  Bytes payload;
  if (t & 0x10) {
    if (n < kOverhead) return std::unexpected(decrypt_error(std::nullopt, blob_key, "Truncated encrypted blob"));
    const uint32_t key_id = platform::codec::decode_fixed_le<uint32_t>(stored.data() + n - 5);
    const BlobKeyEntry* entry = ring.find(key_id);
    if (entry == nullptr) return std::unexpected(decrypt_error(key_id, blob_key, "Encryption key not available"));
    std::array<uint8_t, kSalt> salt;
    std::copy_n(stored.data() + n - 5 - kSalt, kSalt, salt.begin());
    auto key = derive_key(*entry, salt);
    if (!key) return std::unexpected(std::move(key.error()));
    const std::size_t len = n - kOverhead;
    payload.reserve(len + 16);
    payload.assign(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(len));
    payload.resize(len + 16);
    if (!open(*key, associated_data(key_id, t, blob_key), payload.data(), len, stored.data() + len)) {
      return std::unexpected(decrypt_error(key_id, blob_key, "Authentication failed"));
    }
    payload.resize(len);
  } else {
    payload.assign(stored.begin(), stored.end() - 1);
  }

  switch (t & 0x0F) {
    case 1: {
      if (payload.size() < 4) {
        return std::unexpected(
            decompress_error(blob_key, platform::compress::Lz4Error::expected_another_byte().text()));
      }
      const uint32_t size = platform::codec::decode_fixed_le<uint32_t>(payload.data());
      auto data = platform::compress::lz4_decompress_block(ByteView(payload).subspan(4), size);
      if (!data) return std::unexpected(decompress_error(blob_key, data.error().text()));
      return std::move(*data);
    }
    case 2: {
      Bytes data;
      if (auto r = compress::zstd_decompress(payload, data, std::numeric_limits<uint32_t>::max()); !r) {
        return std::unexpected(decompress_error(blob_key, std::move(r.error())));
      }
      return data;
    }
    default:
      return payload;
  }
}

}  // namespace v1::store::codec::blob_codec
