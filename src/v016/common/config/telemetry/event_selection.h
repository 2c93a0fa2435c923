// Event selection of a version 0.16 tracer: the telemetry settings call
// select_event once per event type of their event-type list, and every
// selected type gets its bit in the tracer's own set and in the set of all
// tracers together.
//
//   EventBits := word:u64[ceil(kEventIdSlots / 64)]
//                bit of event id n = word n / 64, bit n mod 64
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "v016/trc/event_type.h"
#include "v016/trc/level.h"

namespace v016::common::config::telemetry {

// One bit per event id, 64 ids per word.
using EventBits = std::array<uint64_t, (v016::trc::kEventIdSlots + 63) / 64>;

// Whether bit `id` is set; false for ids outside the set.
bool has_event(const EventBits& bits, uint16_t id);

// Per-event levels configured by EventTracingLevel objects; they take the
// place of an event type's default level.
using LevelOverrides = std::unordered_map<v016::trc::EventType, v016::trc::Level>;

// Selects `event` for a tracer unless it is the excluded type, or the
// tracer's level or the event's level (its override, else its default
// level) is Disable, or the event's level is below the tracer's level.
// A selected event sets its id's bit in both `tracer_events` and
// `all_events`.
// REQUIRES: `overrides`, `tracer_events` and `all_events` outlive the
// returned callable; the caller reads the bit sets afterwards.
std::function<void(v016::trc::EventType event)> select_event(std::optional<v016::trc::EventType> excluded,
                                                             const LevelOverrides& overrides,
                                                             v016::trc::Level tracer_level, EventBits& tracer_events,
                                                             EventBits& all_events);

}  // namespace v016::common::config::telemetry
