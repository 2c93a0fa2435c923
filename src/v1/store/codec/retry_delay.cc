#include "v1/store/codec/retry_delay.h"

#include <algorithm>
#include <random>

namespace v1::store::codec {

std::chrono::microseconds retry_delay(uint32_t attempt) {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  const uint64_t cap = std::min<uint64_t>(uint64_t{250} << std::min<uint32_t>(attempt, 12), 1000000);
  // Widening multiply of a random 64-bit number by cap + 1, keeping the high
  // part; a second draw settles the carry of the low part.
  const unsigned __int128 product = static_cast<unsigned __int128>(rng()) * (cap + 1);
  uint64_t high = static_cast<uint64_t>(product >> 64);
  const uint64_t low = static_cast<uint64_t>(product);
  const unsigned __int128 carry = static_cast<unsigned __int128>(rng()) * (cap + 1);
  if (static_cast<uint64_t>(carry >> 64) > ~low) ++high;
  return std::chrono::microseconds(std::min<uint64_t>(high, cap));
}

}  // namespace v1::store::codec
