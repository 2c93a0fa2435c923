// Change ids: 64-bit numbers that order the changes a process makes (search
// index tasks, share notifications). Most significant bits first:
//
//   63..21  milliseconds since 1632280000 seconds after the Unix epoch
//   20..9   low 12 bits of the process-wide sequence number
//    8..0   the node id
//
// A clock before 1632280000 gives the change id 0.
#pragma once

#include <chrono>
#include <cstdint>

namespace v1::common::storage {

inline constexpr std::uint64_t kChangeIdEpochSeconds = 1632280000;

// The node id of the process (0 to 511); 1 until the settings set it.
std::uint32_t node_id();
// Sets the node id; an id above 511 is refused (false) and the id kept.
bool set_node_id(std::uint32_t id);

// The change id of a clock reading with the given sequence number and node.
std::uint64_t change_id_at(std::chrono::system_clock::time_point now, std::uint64_t sequence, std::uint32_t node);

// A new change id: the system clock, the next sequence number (one atomic
// step per id) and the process's node id.
std::uint64_t make_change_id();

// The time-ordered id of index queue entries and task ids: the same
// generator, so every id the process makes shares one sequence.
inline std::uint64_t time_ordered_id() { return make_change_id(); }

}  // namespace v1::common::storage
