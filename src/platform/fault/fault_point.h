// Named fault points: places in the run code where a test can make the
// process stop as if killed or asked to shut down, reached deterministically
// rather than by a timer.
//
// The variable TW_FAULT_POINT switches one point on, read once per process:
//
//   TW_FAULT_POINT=NAME[@N][:ACTION]
//
// NAME is the point's name, N the hit that acts (1 by default: the first time
// any thread reaches the point), ACTION one of
//   kill        the process sends itself SIGKILL (the default);
//   term        it raises SIGTERM once and waits until the signal handling
//               reports it acted on it (`signal_handled`), so the shutdown
//               request is visible to the code after the point;
//   term-twice  it raises SIGTERM twice, the second of which ends the process,
//               and waits for that end.
// Unset or empty, every point is inert: one check of a value read once.
// A malformed value ends the process with a message on standard error, so a
// test cannot pass with its fault point silently off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fault {

enum class Action : std::uint8_t { Kill, Term, TermTwice };

struct FaultSpec {
  std::string name;
  std::uint64_t hit = 1;
  Action action = Action::Kill;

  friend bool operator==(const FaultSpec&, const FaultSpec&) = default;
};

// The switched-on point of a TW_FAULT_POINT value; none when the text is
// malformed (empty name, hit not a positive decimal, unknown action).
std::optional<FaultSpec> parse_fault_spec(std::string_view text);

// Reaches the point `name`: acts when it is the switched-on point and this
// is its N-th hit; otherwise returns at once.
void fault_point(std::string_view name);

// Called by the termination signal handling once it has acted on a signal;
// releases a `term` fault point waiting for it.
void signal_handled();

}  // namespace platform::fault
