// Keys of the global data progress tables: global records and telemetry
// marks.
#pragma once

#include <cstdint>

#include "model/global.h"

namespace state {

// One global item written to the target; its kind is stored in column
// `kind`.
using model::GlobalRecordKey;

// The selector of the stale scan: queued messages (kind 0), reports (kinds
// 1 and 2), tasks (kind 3). Spam-filter models (3) and any other value select
// nothing.
enum class GlobalRecordCategory : uint8_t { QueuedMessages = 0, Reports = 1, Tasks = 2, SpamModels = 3 };

enum class TelemetryKind : uint8_t { Span = 0, Metric = 1 };

struct TelemetryMark {
  TelemetryKind kind = TelemetryKind::Span;
  uint64_t id = 0;
};

}  // namespace state
