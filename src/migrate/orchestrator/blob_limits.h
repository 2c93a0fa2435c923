// The run-wide limits of blob copies, and the in-flight registry through
// which concurrent copies of one blob share a single copier.
//
// A copy claims a blob's hash in the registry. The first claim gets a
// BlobClaim and copies the blob; every later claim, while that copy runs,
// gets a reader of the copy's outcome cell and waits. Finishing the claim
// publishes the outcome (stored or missing), removes the entry and closes
// the cell; releasing it (or dropping the claim) removes the entry and closes
// the cell without an outcome, and the waiters copy the blob themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

#include "model/blob.h"
#include "rt/semaphore.h"
#include "rt/watch.h"

namespace migrate::orchestrator::blobs {

enum class BlobOutcome : uint8_t { None = 0, Stored = 1, Missing = 2 };

// Memory units (KiB) for a blob of `size` bytes: 1 for size 0, else the size
// in KiB rounded up, capped at `budget`. REQUIRES: budget >= 1.
uint32_t memory_units(uint64_t size, uint32_t budget);

class InFlightBlobs;

// The claim of one hash. Movable; dropping it unfinished releases it.
class BlobClaim {
 public:
  BlobClaim(BlobClaim&&) noexcept = default;
  BlobClaim& operator=(BlobClaim&& other) noexcept;
  BlobClaim(const BlobClaim&) = delete;
  BlobClaim& operator=(const BlobClaim&) = delete;
  ~BlobClaim() { release(); }

  const model::BlobHash& hash() const { return hash_; }
  // Publishes `outcome` to every waiter, then removes the entry and closes
  // the cell.
  void finish(BlobOutcome outcome);
  // Removes the entry and closes the cell without an outcome. Idempotent.
  void release();

 private:
  friend class InFlightBlobs;
  BlobClaim(std::shared_ptr<InFlightBlobs> registry, rt::WatchSender<BlobOutcome> sender, const model::BlobHash& hash)
      : registry_(std::move(registry)), sender_(std::move(sender)), hash_(hash) {}
  std::shared_ptr<InFlightBlobs> registry_;
  std::optional<rt::WatchSender<BlobOutcome>> sender_;
  model::BlobHash hash_{};
};

struct BlobHashHasher {
  std::size_t operator()(const model::BlobHash& h) const noexcept;
};

class InFlightBlobs : public std::enable_shared_from_this<InFlightBlobs> {
 public:
  using Claimed = std::variant<BlobClaim, rt::WatchReceiver<BlobOutcome>>;

  static std::shared_ptr<InFlightBlobs> create() { return std::shared_ptr<InFlightBlobs>(new InFlightBlobs()); }

  // A claim when nobody copies the hash, else a reader of the running copy's
  // outcome.
  Claimed claim(const model::BlobHash& hash);

  bool contains(const model::BlobHash& hash) const;

 private:
  friend class BlobClaim;
  InFlightBlobs() = default;
  void remove(const model::BlobHash& hash);

  mutable std::mutex mutex_;
  std::unordered_map<model::BlobHash, rt::WatchReceiver<BlobOutcome>, BlobHashHasher> entries_;
};

// Reads the outcome of a copy: the first value other than None, or None once
// the cell closed without one. Throws rt::Cancelled when `st` fires.
BlobOutcome wait_outcome(rt::WatchReceiver<BlobOutcome>& reader, std::stop_token st);

// The blob copy limits of one run, built from the blob concurrency c:
// max(c, 1) copy slots and min(max(c, 1), 16) × 16384 memory units of 1 KiB.
struct BlobCopyLimits {
  std::shared_ptr<rt::Semaphore> copy_slots;
  std::shared_ptr<rt::Semaphore> memory;
  uint32_t memory_budget = 0;
  std::shared_ptr<InFlightBlobs> in_flight;

  static BlobCopyLimits create(uint64_t blob_concurrency);
};

}  // namespace migrate::orchestrator::blobs
