#include "target_v1/blobs.h"

#include "adapter_v1/store_error.h"
#include "v1/store/write_batch.h"

namespace target_v1::blobs {
namespace {

v1::store::BlobLink stored_mark(const model::BlobHash& hash) {
  return v1::store::BlobLink{hash, v1::store::BlobLink::Target::None, 0};
}

}  // namespace

model::Result<std::vector<bool>> blobs_exist(const v1::store::Store& store,
                                             const std::vector<model::BlobHash>& hashes) {
  std::vector<bool> out;
  out.reserve(hashes.size());
  for (const auto& hash : hashes) {
    auto found = store.exists(v1::store::ValueKey{0, 0, 0, stored_mark(hash)});
    if (!found) return std::unexpected(adapter_v1::from_v1_store(std::move(found.error())));
    out.push_back(*found);
  }
  return out;
}

model::Result<void> write_blob(const v1::store::Store& store, const v1::store::BlobStore& blobs,
                               const v1::store::BlobCodecSettings& settings, const model::BlobHash& hash,
                               const model::Bytes& bytes) {
  static const std::vector<uint8_t> kNoBytes;
  const std::vector<uint8_t>& data = bytes ? *bytes : kNoBytes;
  if (auto put = blobs.put_blob(v1::store::ByteView(hash.data(), hash.size()), data, settings); !put) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(put.error())));
  }
  v1::store::WriteBatch batch;
  batch.set(stored_mark(hash), {});
  if (auto committed = store.commit(batch); !committed) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  }
  return {};
}

}  // namespace target_v1::blobs
