// The stored form of blobs, the range cut and the data-store back ends.
#include "v016/store/blob/blob_store.h"

#include <algorithm>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/compress/lz4.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store_error.h"

namespace v016::store::blob {
namespace {

using v016::trc::Key;
using v016::trc::StoreEvent;
using v016::trc::Value;

constexpr uint8_t kPlain = 0x00;
constexpr uint8_t kLz4 = 0xA1;

class SqliteBlobs final : public BlobBackend {
 public:
  explicit SqliteBlobs(std::shared_ptr<sqlite::SqliteStore> store) : store_(std::move(store)) {}
  Result<std::optional<Bytes>> read(ByteView key) const override { return store_->get_blob(key, 0, UINT64_MAX); }
  Result<void> write(ByteView key, ByteView stored) const override { return store_->put_blob(key, stored); }
  Result<bool> remove(ByteView key) const override { return store_->delete_blob(key); }

 private:
  std::shared_ptr<sqlite::SqliteStore> store_;
};

class MemoryBlobs final : public BlobBackend {
 public:
  explicit MemoryBlobs(std::shared_ptr<EphemeralStore> store) : store_(std::move(store)) {}
  Result<std::optional<Bytes>> read(ByteView key) const override { return store_->get_blob(key); }
  Result<void> write(ByteView key, ByteView stored) const override {
    store_->put_blob(key, stored);
    return {};
  }
  Result<bool> remove(ByteView key) const override { return store_->delete_blob(key); }

 private:
  std::shared_ptr<EphemeralStore> store_;
};

// An unconfigured store, or a back end whose blob table is not built yet.
class RefusingBlobs final : public BlobBackend {
 public:
  explicit RefusingBlobs(StoreKind kind) : kind_(kind) {}
  Result<std::optional<Bytes>> read(ByteView) const override { return fail(); }
  Result<void> write(ByteView, ByteView) const override { return fail(); }
  Result<bool> remove(ByteView) const override { return fail(); }

 private:
  std::unexpected<Error> fail() const {
    if (kind_ == StoreKind::None) return std::unexpected(v016::trc::into_err(StoreEvent::NotConfigured));
    return std::unexpected(Error(StoreEvent::NotSupported)
                               .details("the blobs of the " + std::string(store_kind_name(kind_)) +
                                        " back end of the version 0.16 store are not yet available"));
  }
  StoreKind kind_;
};

}  // namespace

std::shared_ptr<const BlobBackend> data_store_blobs(Store store) {
  switch (store.kind()) {
    case StoreKind::Sqlite:
      if (auto s = std::dynamic_pointer_cast<sqlite::SqliteStore>(store.backend())) {
        return std::make_shared<SqliteBlobs>(std::move(s));
      }
      break;
    case StoreKind::InMemory:
      if (auto s = std::dynamic_pointer_cast<EphemeralStore>(store.backend())) {
        return std::make_shared<MemoryBlobs>(std::move(s));
      }
      break;
    default:
      break;
  }
  return std::make_shared<RefusingBlobs>(store.kind());
}

Bytes encode_blob(ByteView data, CompressionAlgo algo) {
  Bytes out;
  if (algo == CompressionAlgo::Lz4 && data.size() <= UINT32_MAX) {
    const auto block = platform::compress::lz4_compress_block(data);
    out.reserve(4 + block.size() + 1);
    platform::codec::put_u32_le(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), block.begin(), block.end());
    out.push_back(kLz4);
    return out;
  }
  out.reserve(data.size() + 1);
  out.assign(data.begin(), data.end());
  out.push_back(kPlain);
  return out;
}

Result<Bytes> decode_blob(ByteView key, Bytes stored) {
  if (stored.empty()) return stored;
  switch (stored.back()) {
    case kPlain:
      stored.pop_back();
      return stored;
    case kLz4: {
      auto fail = [&](std::string reason) {
        return std::unexpected(Error(StoreEvent::DecompressError)
                                   .reason(std::move(reason))
                                   .ctx(Key::Key, Value::from_bytes(key))
                                   .caused_by(TW_TRC_LOCATION));
      };
      if (stored.size() <= 5) return fail("the value holds no compressed block");
      const uint32_t size = platform::codec::decode_fixed_le<uint32_t>(stored.data());
      auto decoded =
          platform::compress::lz4_decompress_block(ByteView(stored).subspan(4, stored.size() - 5), size);
      if (!decoded) return fail(decoded.error().text());
      return std::move(*decoded);
    }
    default:
      return stored;
  }
}

Bytes cut_range(Bytes payload, ByteRange range) {
  if (range.start == 0) {
    if (range.end < payload.size()) payload.resize(range.end);
    return payload;
  }
  if (range.start < range.end && range.end <= payload.size()) {
    return Bytes(payload.begin() + static_cast<std::ptrdiff_t>(range.start),
                 payload.begin() + static_cast<std::ptrdiff_t>(range.end));
  }
  return {};
}

Result<std::optional<Bytes>> BlobStore::get_blob(ByteView key, ByteRange range) const {
  auto stored = backend_->read(key);
  if (!stored) return std::unexpected(std::move(stored.error()).caused_by(TW_TRC_LOCATION));
  if (!*stored) return std::nullopt;
  auto payload = decode_blob(key, std::move(**stored));
  if (!payload) return std::unexpected(std::move(payload.error()));
  return cut_range(std::move(*payload), range);
}

Result<void> BlobStore::put_blob(ByteView key, ByteView data, CompressionAlgo algo) const {
  const Bytes stored = encode_blob(data, algo);
  return caused_by(backend_->write(key, stored), TW_TRC_LOCATION);
}

Result<bool> BlobStore::delete_blob(ByteView key) const {
  return caused_by(backend_->remove(key), TW_TRC_LOCATION);
}

}  // namespace v016::store::blob
