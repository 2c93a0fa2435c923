#include "source_v1/blobs.h"

#include <memory>
#include <utility>

#include "adapter_v1/store_error.h"
#include "rt/ordered_window.h"

namespace source_v1 {

model::Result<std::optional<model::Bytes>> read_v1_blob(const v1::store::BlobStore& blobs,
                                                        const v1::store::BlobKeyRing& ring,
                                                        const model::BlobHash& hash) {
  auto got = blobs.get_blob(hash, ring, v1::store::BlobRange::whole());
  if (!got) return std::unexpected(adapter_v1::from_v1_trc(std::move(got.error())));
  if (!*got) return std::optional<model::Bytes>();
  return std::optional<model::Bytes>(std::make_shared<const std::vector<uint8_t>>(std::move(**got)));
}

model::Result<std::vector<bool>> v1_blobs_exist(const v1::store::BlobStore& blobs,
                                               const std::vector<model::BlobHash>& hashes) {
  std::vector<bool> present;
  present.reserve(hashes.size());
  std::optional<model::Error> failure;
  rt::run_ordered_window(
      hashes.size(), kBlobTestsInFlight,
      [&](std::size_t i) -> v1::store::Result<bool> {
        auto stored = blobs.get_blob_raw(hashes[i], v1::store::BlobRange::first_byte());
        if (!stored) return std::unexpected(std::move(stored.error()));
        return stored->has_value();
      },
      [&](std::size_t, v1::store::Result<bool> outcome) {
        if (!outcome) {
          failure = adapter_v1::from_v1_trc(std::move(outcome.error()));
          return false;
        }
        present.push_back(*outcome);
        return true;
      });
  if (failure) return std::unexpected(std::move(*failure));
  return present;
}

}  // namespace source_v1
