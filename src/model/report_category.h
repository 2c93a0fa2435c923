// What happened to the object a report item is about.
#pragma once

#include <cstdint>

namespace model {

enum class ReportCategory : uint8_t {
  Dropped = 0, Truncated = 1, Clamped = 2, Skipped = 3, Changed = 4, Failed = 5, Mismatch = 6,
};

}  // namespace model
