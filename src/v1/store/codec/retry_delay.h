// The back-off between two attempts of a store write or read that failed
// for a retryable reason.
#pragma once

#include <chrono>
#include <cstdint>

namespace v1::store::codec {

// A uniformly random whole number of microseconds from 0 to
// min(250 * 2^min(attempt, 12), 1000000), both included, drawn from the
// calling thread's generator.
std::chrono::microseconds retry_delay(uint32_t attempt);

}  // namespace v1::store::codec
