// The kinds of global data that verification compares, by index.
#pragma once

#include <cstdint>
#include <string_view>

namespace migrate::orchestrator::verify {

enum class GlobalKind : uint8_t { Queue = 0, Reports = 1, Tasks = 2, SpamModel = 3, Telemetry = 4 };

// "queue", "reports", "tasks", "spam_model" or "telemetry".
std::string_view global_kind_name(GlobalKind kind);

}  // namespace migrate::orchestrator::verify
