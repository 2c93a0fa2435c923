#include "v1/common/cache/swap/swap_tier.h"

#include <random>

#include "platform/hash/xxh3.h"

namespace v1::common::cache::swap {

std::size_t SeededHash::operator()(std::uint64_t key) const {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(key >> (8 * i));
  return static_cast<std::size_t>(platform::hash::xxh3_64_with_seed(std::span<const std::uint8_t>(bytes, 8), seed));
}

namespace {

std::uint64_t draw_swap_hash_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

}  // namespace

SwapTierState::SwapTierState(SwapBackend b, SwapLimits l, rt::Sender<SwapWrite> q)
    : backend(std::move(b)),
      limits(l),
      queue(std::move(q)),
      changes(0, SeededHash{draw_swap_hash_seed()}) {}

SwapTier::SwapTier(SwapBackend backend, SwapLimits limits) {
  auto [sender, receiver] = rt::bounded_channel<SwapWrite>(SwapTierState::kQueueCapacity);
  state_ = std::make_shared<SwapTierState>(std::move(backend), limits, std::move(sender));
  receiver_ = std::make_shared<rt::Receiver<SwapWrite>>(std::move(receiver));
}

}  // namespace v1::common::cache::swap
