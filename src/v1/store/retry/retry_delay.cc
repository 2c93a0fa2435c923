#include "v1/store/retry/retry_delay.h"

#include <algorithm>
#include <random>

namespace v1::store::write {

std::chrono::microseconds retry_delay_bound(uint32_t attempt) {
  const uint64_t bound = uint64_t{250} << std::min<uint32_t>(attempt, 12);
  return std::chrono::microseconds(std::min<uint64_t>(bound, 1'000'000));
}

std::chrono::microseconds retry_delay(uint32_t attempt) {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<int64_t> pick(0, retry_delay_bound(attempt).count());
  return std::chrono::microseconds(pick(engine));
}

}  // namespace v1::store::write
