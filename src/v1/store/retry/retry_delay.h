// The randomised back-off of the version 1 store's retried writes: for
// attempt n the wait is a uniformly random whole number of microseconds from
// 0 to min(250 * 2^min(n, 12), 1000000) inclusive, so the bound doubles from
// 250 us (n = 0) to 512 ms (n = 11) and is 1 s from n = 12 on.
#pragma once

#include <chrono>
#include <cstdint>

namespace v1::store::write {

// The largest wait of attempt `attempt`.
std::chrono::microseconds retry_delay_bound(uint32_t attempt);

// A random wait of attempt `attempt`, from 0 to the bound inclusive.
std::chrono::microseconds retry_delay(uint32_t attempt);

}  // namespace v1::store::write
