#include "migrate/orchestrator/blob_limits.h"

#include <algorithm>
#include <cstring>

namespace migrate::orchestrator::blobs {

uint32_t memory_units(uint64_t size, uint32_t budget) {
  if (size == 0) return 1;
  const uint64_t kib = std::min<uint64_t>(size / 1024 + (size % 1024 != 0 ? 1 : 0), 4'294'967'295u);
  return static_cast<uint32_t>(std::min<uint64_t>(kib, budget));
}

BlobClaim& BlobClaim::operator=(BlobClaim&& other) noexcept {
  if (this != &other) {
    release();
    registry_ = std::move(other.registry_);
    sender_ = std::move(other.sender_);
    hash_ = other.hash_;
  }
  return *this;
}

void BlobClaim::finish(BlobOutcome outcome) {
  if (!sender_) return;
  sender_->send(outcome);
  release();
}

void BlobClaim::release() {
  if (!sender_) return;
  if (registry_) registry_->remove(hash_);
  registry_.reset();
  sender_.reset();  // closes the cell and wakes the readers
}

std::size_t BlobHashHasher::operator()(const model::BlobHash& h) const noexcept {
  std::size_t v;
  std::memcpy(&v, h.data(), sizeof v);
  return v;
}

InFlightBlobs::Claimed InFlightBlobs::claim(const model::BlobHash& hash) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(hash);
  if (it != entries_.end()) return Claimed(std::in_place_index<1>, it->second);
  auto [tx, rx] = rt::watch(BlobOutcome::None);
  entries_.emplace(hash, std::move(rx));
  return Claimed(std::in_place_index<0>, BlobClaim(shared_from_this(), std::move(tx), hash));
}

bool InFlightBlobs::contains(const model::BlobHash& hash) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(hash);
}

void InFlightBlobs::remove(const model::BlobHash& hash) {
  std::optional<rt::WatchReceiver<BlobOutcome>> dropped;
  std::lock_guard lock(mutex_);
  auto node = entries_.extract(hash);
  if (!node.empty()) dropped.emplace(std::move(node.mapped()));
}

BlobOutcome wait_outcome(rt::WatchReceiver<BlobOutcome>& reader, std::stop_token st) {
  while (true) {
    BlobOutcome v = reader.get();
    if (v != BlobOutcome::None) return v;
    if (reader.is_closed()) return reader.get();
    reader.changed(st);
  }
}

BlobCopyLimits BlobCopyLimits::create(uint64_t blob_concurrency) {
  const uint64_t c = std::max<uint64_t>(blob_concurrency, 1);
  const uint32_t budget = static_cast<uint32_t>(std::min<uint64_t>(c, 16) * 16384);
  BlobCopyLimits limits;
  limits.copy_slots = std::make_shared<rt::Semaphore>(static_cast<std::size_t>(std::min<uint64_t>(c, 1u << 30)));
  limits.memory = std::make_shared<rt::Semaphore>(budget);
  limits.memory_budget = budget;
  limits.in_flight = InFlightBlobs::create();
  return limits;
}

}  // namespace migrate::orchestrator::blobs
