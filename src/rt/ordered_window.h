// Runs one task per index with a bounded number started and not yet
// delivered, delivering the outcomes in index order. A finished outcome
// waits for its predecessors and still counts against the bound.
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <utility>

namespace rt {

// `task(i)` runs on its own thread and returns an expected-like outcome;
// `deliver(i, outcome)` is called on the calling thread in index order and
// returns false to stop (the remaining tasks in flight are awaited and
// their outcomes dropped).
template <class Task, class Deliver>
void run_ordered_window(std::size_t count, std::size_t window, Task&& task, Deliver&& deliver) {
  using Outcome = decltype(task(std::size_t{0}));
  std::deque<std::future<Outcome>> in_flight;
  std::size_t next = 0;
  for (std::size_t delivered = 0; delivered < count; ++delivered) {
    while (next < count && in_flight.size() < window) {
      const std::size_t index = next++;
      in_flight.push_back(std::async(std::launch::async, [&task, index]() { return task(index); }));
    }
    Outcome outcome = in_flight.front().get();
    in_flight.pop_front();
    if (!deliver(delivered, std::move(outcome))) return;
  }
}

}  // namespace rt
