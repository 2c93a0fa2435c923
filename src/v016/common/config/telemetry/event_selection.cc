#include "v016/common/config/telemetry/event_selection.h"

namespace v016::common::config::telemetry {
namespace {

using v016::trc::EventType;
using v016::trc::Level;

void set_event(EventBits& bits, uint16_t id) {
  if (id / 64 < bits.size()) bits[id / 64] |= uint64_t{1} << (id % 64);
}

}  // namespace

bool has_event(const EventBits& bits, uint16_t id) {
  return id / 64 < bits.size() && (bits[id / 64] >> (id % 64) & 1) != 0;
}

std::function<void(EventType)> select_event(std::optional<EventType> excluded, const LevelOverrides& overrides,
                                            Level tracer_level, EventBits& tracer_events, EventBits& all_events) {
  return [excluded, &overrides, tracer_level, &tracer_events, &all_events](EventType event) {
    if (excluded && *excluded == event) return;
    const auto override_level = overrides.find(event);
    const Level level = override_level != overrides.end() ? override_level->second : event.level();
    // Levels compare as their numbers: Trace 0 up to Disable 5.
    if (tracer_level == Level::Disable || level == Level::Disable ||
        static_cast<uint8_t>(level) < static_cast<uint8_t>(tracer_level)) {
      return;
    }
    set_event(tracer_events, event.code());
    set_event(all_events, event.code());
  };
}

}  // namespace v016::common::config::telemetry
