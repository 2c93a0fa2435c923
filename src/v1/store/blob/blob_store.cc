// Dispatch of the blob store handle to its back end.
#include "v1/store/blob/blob_store.h"

#include <fmt/format.h>

#include <algorithm>

#include "v1/store/blob/fs_store.h"

namespace v1::store::blob {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

Error not_yet_available(std::string_view what) {
  return Error(trc::StoreEvent::NotSupported).details(fmt::format("{} blobs are not yet available", what));
}

// The back end of a data store that keeps blobs, or the error of a store of
// kind none.
Result<Backend*> backend_of(const Store& store) {
  if (store.kind() == StoreKind::None || !store.backend()) {
    return std::unexpected(Error(trc::StoreEvent::NotConfigured));
  }
  return store.backend().get();
}

template <class T>
Result<T> located(Result<T> r, std::string_view location) {
  if (!r) return std::unexpected(std::move(r.error()).caused_by(location));
  return r;
}

// Cuts a decoded value to the caller's range.
Bytes cut_to_range(Bytes data, BlobRange range) {
  const uint64_t n = data.size();
  if (range.start == 0) {
    data.resize(static_cast<std::size_t>(std::min(range.end, n)));
    return data;
  }
  if (range.start <= range.end && range.end <= n) {
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(range.start),
                 data.begin() + static_cast<std::ptrdiff_t>(range.end));
  }
  return Bytes{};
}

}  // namespace

std::expected<BlobStore, std::string> BlobStore::sharded(std::vector<BlobStore> shards) {
  if (shards.size() < 2) return std::unexpected("a sharded blob store needs at least two shards");
  if (std::any_of(shards.begin(), shards.end(), [](const BlobStore& s) { return s.kind() == Kind::Sharded; })) {
    return std::unexpected("a shard of a sharded blob store cannot itself be sharded");
  }
  return BlobStore(std::make_shared<const ShardedBlobStore>(std::move(shards)));
}

const ShardedBlobStore* BlobStore::shards() const {
  const auto* s = std::get_if<std::shared_ptr<const ShardedBlobStore>>(&backend_);
  return s ? s->get() : nullptr;
}


Result<std::optional<Bytes>> BlobStore::read_stored(ByteView key, BlobRange range) const {
  return std::visit(
      Overloaded{
          [&](const Store& s) -> Result<std::optional<Bytes>> {
            auto backend = backend_of(s);
            if (!backend) return std::unexpected(std::move(backend.error()));
            return (*backend)->get_blob(key, range.start, range.end);
          },
          [&](const std::shared_ptr<const FsStore>& fs) { return fs->get_blob(key, range); },
          [&](const std::shared_ptr<const S3Store>&) -> Result<std::optional<Bytes>> {
            return std::unexpected(not_yet_available("S3 store"));
          },
          [&](const std::shared_ptr<const ShardedBlobStore>& sh) { return sh->shard_for(key).read_stored(key, range); },
      },
      backend_);
}

Result<void> BlobStore::write_stored(ByteView key, ByteView bytes) const {
  return std::visit(
      Overloaded{
          [&](const Store& s) -> Result<void> {
            auto backend = backend_of(s);
            if (!backend) return std::unexpected(std::move(backend.error()));
            return (*backend)->put_blob(key, bytes);
          },
          [&](const std::shared_ptr<const FsStore>& fs) { return fs->put_blob(key, bytes); },
          [&](const std::shared_ptr<const S3Store>&) -> Result<void> {
            return std::unexpected(not_yet_available("S3 store"));
          },
          [&](const std::shared_ptr<const ShardedBlobStore>& sh) { return sh->shard_for(key).write_stored(key, bytes); },
      },
      backend_);
}

Result<bool> BlobStore::delete_stored(ByteView key) const {
  return std::visit(
      Overloaded{
          [&](const Store& s) -> Result<bool> {
            auto backend = backend_of(s);
            if (!backend) return std::unexpected(std::move(backend.error()));
            return (*backend)->delete_blob(key);
          },
          [&](const std::shared_ptr<const FsStore>& fs) { return fs->delete_blob(key); },
          [&](const std::shared_ptr<const S3Store>&) -> Result<bool> {
            return std::unexpected(not_yet_available("S3 store"));
          },
          [&](const std::shared_ptr<const ShardedBlobStore>& sh) { return sh->shard_for(key).delete_stored(key); },
      },
      backend_);
}

Result<std::optional<Bytes>> BlobStore::get_blob_raw(ByteView key, BlobRange range) const {
  return read_stored(key, range);
}

Result<std::optional<Bytes>> BlobStore::get_blob(ByteView key, const BlobKeyRing& ring, BlobRange range) const {
  auto stored = located(read_stored(key, BlobRange::whole()), TW_TRC_LOCATION);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return std::optional<Bytes>();
  auto decoded = codec::blob_codec::decode(key, **stored, ring);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return std::optional<Bytes>(cut_to_range(std::move(*decoded), range));
}

Result<void> BlobStore::put_blob(ByteView key, ByteView data, const BlobCodecSettings& settings) const {
  auto encoded = codec::blob_codec::encode(key, data, settings.compression, settings.encryption);
  if (!encoded) return std::unexpected(std::move(encoded.error()));
  return located(write_stored(key, *encoded), TW_TRC_LOCATION);
}

Result<bool> BlobStore::delete_blob(ByteView key) const {
  return located(delete_stored(key), TW_TRC_LOCATION);
}

}  // namespace v1::store::blob
