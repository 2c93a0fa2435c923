// Wall-clock seconds for the records of a run (preflight, run drivers,
// final report).
#pragma once

#include <cstdint>

namespace migrate {

// Whole seconds since 1970-01-01 00:00:00 UTC, fractions dropped; 0 when
// the system clock is set before 1970.
uint64_t unix_now();

}  // namespace migrate
