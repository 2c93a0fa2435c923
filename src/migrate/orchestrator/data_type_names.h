// The JMAP data types of a stored data type set (bit n names the data type n
// of the JMAP table), as the sorted list of their names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace migrate::orchestrator {

enum class UnknownTypeBits : uint8_t {
  // The v0.16 source: bits 23 to 63 are ignored.
  Ignore,
  // The v1 source: each such bit set adds one empty name.
  EmptyName,
};

// The names in ascending byte order.
std::vector<std::string> data_type_names(uint64_t set, UnknownTypeBits unknown);

}  // namespace migrate::orchestrator
