#include "v1/common/storage/blob.h"

#include <chrono>

#include "v1/store/archive.h"
#include "v1/store/value_key.h"
#include "v1/store/write_batch.h"

namespace v1::common::storage::blob {

namespace {
constexpr std::string_view kReserveCommit = "vendor/v1/crates/common/src/storage/blob:323";
constexpr std::string_view kExistsRead = "vendor/v1/crates/store/src/write/blob:110";
constexpr std::string_view kExistsCheck = "vendor/v1/crates/common/src/storage/blob:331";
constexpr std::string_view kBlobWrite = "vendor/v1/crates/common/src/storage/blob:338";
constexpr uint16_t kNoLink = 0xFFFF;
}  // namespace

uint64_t unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds > 0 ? static_cast<uint64_t>(seconds) : 0;
}

store::Result<PutBlob> reserve_and_put(const v1::store::Store& store, const v1::store::BlobStore& blobs,
                                       const v1::store::BlobCodecSettings& settings, uint32_t account_id,
                                       v1::store::ByteView bytes, const v1::store::BlobHash& hash,
                                       uint64_t hold_seconds, uint64_t now) {
  PutBlob out;
  out.blob_id = hash;
  out.reservation.hash = hash;
  out.reservation.until = now > UINT64_MAX - hold_seconds ? UINT64_MAX : now + hold_seconds;

  v1::store::WriteBatch reserve;
  reserve.with_account_id(account_id);
  reserve.set(out.reservation.key(), v1::store::serialize_leb_id_with_link(bytes.size(), kNoLink, 0));
  if (auto committed = store.commit(reserve); !committed) {
    return std::unexpected(std::move(committed.error()).caused_by(kReserveCommit));
  }

  const v1::store::ValueKey stored_mark{account_id, 0, 0,
                                        v1::store::BlobLink{hash, v1::store::BlobLink::Target::None, 0}};
  auto exists = store.exists(stored_mark);
  if (!exists) return std::unexpected(std::move(exists.error()).caused_by(kExistsRead).caused_by(kExistsCheck));
  if (!*exists) {
    if (auto put = blobs.put_blob(v1::store::ByteView(hash.data(), hash.size()), bytes, settings); !put) {
      return std::unexpected(std::move(put.error()).caused_by(kBlobWrite));
    }
    out.written = true;
  }
  return out;
}

}  // namespace v1::common::storage::blob
