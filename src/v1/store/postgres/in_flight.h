// The order in which the pipelined PostgreSQL writer puts its statements
// in flight. The writer keeps up to its limit of statements outstanding and
// takes the next one from its sources in this fixed order:
//
//   1. the single statement it set aside, if any
//   2. the first list   (one statement per entry, bound to the entry's key)
//   3. the second list  (likewise)
//   4. the third list   (one statement per run of entries)
//
// Which statements the lists hold, and their texts, are the writer's; an
// `Op` is one in-flight operation already bound to the writer's context.
#pragma once

#include <deque>
#include <optional>
#include <utility>

namespace v1::store::postgres {

template <class Op>
struct InFlightSources {
  std::optional<Op> pending;
  std::deque<Op> first;
  std::deque<Op> second;
  std::deque<Op> third;

  bool empty() const { return !pending && first.empty() && second.empty() && third.empty(); }
};

// Removes and answers the next statement to put in flight, or nothing when
// every source is empty.
template <class Op>
std::optional<Op> next_in_flight(InFlightSources<Op>& sources) {
  if (sources.pending) return std::exchange(sources.pending, std::nullopt);
  for (std::deque<Op>* list : {&sources.first, &sources.second, &sources.third}) {
    if (!list->empty()) {
      Op op = std::move(list->front());
      list->pop_front();
      return op;
    }
  }
  return std::nullopt;
}

}  // namespace v1::store::postgres
