// Turning a relative time-out into a steady-clock deadline without overflow.
#pragma once

#include <chrono>

namespace rt {

// now + `timeout`, saturated: a time-out too large for the steady clock gives
// time_point::max() (no deadline); zero or negative gives now.
template <class Rep, class Period>
std::chrono::steady_clock::time_point deadline_after(std::chrono::duration<Rep, Period> timeout) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  if (timeout <= timeout.zero()) return now;
  const std::chrono::duration<double> room = Clock::time_point::max() - now;
  if (std::chrono::duration<double>(timeout) >= room) return Clock::time_point::max();
  return now + std::chrono::ceil<Clock::duration>(timeout);
}

}  // namespace rt
