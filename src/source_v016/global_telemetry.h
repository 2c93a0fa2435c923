// Stored spans and metrics of a version 0.16 server in their JSON form, and
// the telemetry stores they are read from.
//
//   span    {"events": {"<position>": {"event": name, "timestamp": time,
//            "keyValues": {"<position>": {"key": name, "value": value}}}}}
//   value   {"@type": "String" | "UnsignedInt" | "Integer" | "Boolean" |
//            "Float" | "UTCDateTime" | "Duration" | "IpAddr", "value": ...}
//           | {"@type": "List", "value": {"<position>": value}}
//           | {"@type": "Event", "event": name, "value": key values}
//           | {"@type": "Null"}
//   metric  {"@type": "Counter" | "Gauge", "count": n, "metric": name}
//           | {"@type": "Histogram", "count": n, "sum": n, "metric": name}
//
// A time is its UTC text ("2024-05-01T09:30:00Z"), except a time that, read
// as an unsigned 64-bit number, is at least 32535216000 (after
// 3000-12-31T23:59:59Z, and every negative time): that one is the plain
// signed number. A Float that is not finite is null.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "model/result.h"
#include "platform/json/json.h"
#include "v016/registry/schema/metrics_settings.h"
#include "v016/registry/schema/store.h"
#include "v016/registry/schema/trace.h"
#include "v016/store/store.h"

namespace source_v016 {

// The first time written as a number.
inline constexpr uint64_t kFarTime = 32535216000;

// The JSON of a time: its UTC text, or the number for a far time.
platform::json::Json time_json(int64_t seconds);

// The JSON forms; the failure is the text of a name the vocabulary does
// not hold.
std::expected<platform::json::Json, std::string> span_json(const v016::registry::schema::Trace& trace);
std::expected<platform::json::Json, std::string> metric_json(const v016::registry::schema::Metric& metric);

// The stores spans and metrics are read from, opened at the first telemetry
// read from the adapter's two optional definitions and kept for the
// adapter's life. An absent store means the data store.
class TelemetryStores {
 public:
  using Definition = v016::registry::schema::DataStore;
  // Opens a store from a definition; the adapter passes open_data_store.
  using Opener = std::expected<v016::store::Store, std::string> (*)(Definition);

  TelemetryStores(std::optional<Definition> spans, std::optional<Definition> metrics, Opener opener);

  struct Pair {
    std::optional<v016::store::Store> spans;
    std::optional<v016::store::Store> metrics;
  };
  // The opened pair, opening it on the first call: equal definitions share
  // one store. A failed opening keeps nothing, so the next call tries
  // again: fatal "failed to open the v0.16 store: {cause}".
  model::Result<Pair> get();

 private:
  const std::optional<Definition> spans_definition_;
  const std::optional<Definition> metrics_definition_;
  const Opener opener_;
  std::mutex mutex_;
  std::optional<Pair> opened_;
};

}  // namespace source_v016
