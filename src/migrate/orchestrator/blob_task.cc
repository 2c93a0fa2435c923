#include "migrate/orchestrator/blobs.h"
#include "platform/fault/fault_point.h"

namespace migrate::orchestrator::blobs {

BlobTaskResult copy_one_blob(const retry::RetryPolicy& policy, model::Source& source, model::Target& target,
                             rt::Permit slot, BlobClaim claim, rt::Permit reservation, const model::BlobHash& hash,
                             std::stop_token st) {
  auto read = retry::with_retry(policy, [&] { return source.read_blob(hash); }, st);
  std::optional<model::Error> failure;
  model::Bytes bytes;
  if (!read) {
    failure = std::move(read.error());
  } else if (read->has_value()) {
    bytes = std::move(**read);
    auto wrote = retry::with_retry(policy, [&] { return target.write_blob(hash, bytes); }, st);
    if (!wrote) {
      failure = std::move(wrote.error());
      bytes.reset();
    }
    platform::fault::fault_point("blob-written");
  }
  slot.release();
  if (failure) {
    claim.release();
    reservation.release();
    return Failed{std::move(*failure)};
  }
  if (!bytes) {
    claim.finish(BlobOutcome::Missing);
    reservation.release();
    return Missing{hash};
  }
  claim.finish(BlobOutcome::Stored);
  return Copied{hash, std::move(bytes), std::move(reservation)};
}

}  // namespace migrate::orchestrator::blobs
