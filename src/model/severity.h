// How serious a report item is: information, a warning, an error, or a
// difference verification found.
#pragma once

#include <cstdint>

namespace model {

enum class Severity : uint8_t { Info = 0, Warning = 1, Error = 2, Verify = 3 };

}  // namespace model
