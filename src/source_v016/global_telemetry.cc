#include "source_v016/global_telemetry.h"

#include <cmath>

#include <fmt/format.h>

#include "generic/registry/types/datetime.h"
#include "generic/registry/types/ip.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"

namespace source_v016 {
namespace {

using platform::json::Json;
using v016::registry::schema::TraceKeyValue;
using v016::registry::schema::TraceValue;
using TraceKeyValues = std::vector<v016::registry::schema::Item<TraceKeyValue>>;

// Collects the first name the vocabulary does not hold; the values built
// after it are dropped with the whole result.
struct TraceNames {
  std::optional<std::string> failure;

  std::string event(uint16_t code) {
    if (auto e = v016::trc::EventType::from_code(code)) return std::string(e->name());
    if (!failure) failure = fmt::format("unknown v0.16 event type {}", code);
    return {};
  }
  std::string key(uint16_t number) {
    if (number < v016::trc::kKeyCount) return std::string(v016::trc::key_name(static_cast<v016::trc::Key>(number)));
    if (!failure) failure = fmt::format("unknown v0.16 trace key {}", number);
    return {};
  }
  std::string metric(uint16_t index) {
    if (auto m = v016::trc::MetricType::from_index(index)) return std::string(m->name());
    if (!failure) failure = fmt::format("unknown v0.16 metric type {}", index);
    return {};
  }
};

Json key_values(TraceNames& names, const TraceKeyValues& items);

Json typed_value(std::string_view type) {
  Json out = Json::object();
  out["@type"] = type;
  return out;
}

Json trace_value(TraceNames& names, const TraceValue& v) {
  switch (v.variant) {
    case TraceValue::kString: {
      Json out = typed_value("String");
      out["value"] = v.string.value;
      return out;
    }
    case TraceValue::kUnsignedInt: {
      Json out = typed_value("UnsignedInt");
      out["value"] = v.unsignedInt.value;
      return out;
    }
    case TraceValue::kInteger: {
      Json out = typed_value("Integer");
      out["value"] = v.integer.value;
      return out;
    }
    case TraceValue::kBoolean: {
      Json out = typed_value("Boolean");
      out["value"] = v.boolean.value;
      return out;
    }
    case TraceValue::kFloat: {
      Json out = typed_value("Float");
      out["value"] = std::isfinite(v.float_.value) ? Json(v.float_.value) : Json(nullptr);
      return out;
    }
    case TraceValue::kUTCDateTime: {
      Json out = typed_value("UTCDateTime");
      out["value"] = time_json(v.uTCDateTime.value);
      return out;
    }
    case TraceValue::kDuration: {
      Json out = typed_value("Duration");
      out["value"] = v.duration.value;
      return out;
    }
    case TraceValue::kIpAddr: {
      Json out = typed_value("IpAddr");
      out["value"] = generic::registry::types::format_ip_addr(v.ipAddr.value);
      return out;
    }
    case TraceValue::kList: {
      Json out = typed_value("List");
      Json items = Json::object();
      for (const auto& item : v.list.value) items[std::to_string(item.number)] = trace_value(names, item.value);
      out["value"] = std::move(items);
      return out;
    }
    case TraceValue::kEvent: {
      Json out = typed_value("Event");
      out["event"] = names.event(v.event.event);
      out["value"] = key_values(names, v.event.value);
      return out;
    }
    default:
      return typed_value("Null");
  }
}

Json key_values(TraceNames& names, const TraceKeyValues& items) {
  Json out = Json::object();
  for (const auto& item : items) {
    Json entry = Json::object();
    entry["key"] = names.key(item.value.key);
    entry["value"] = trace_value(names, item.value.value);
    out[std::to_string(item.number)] = std::move(entry);
  }
  return out;
}

}  // namespace

Json time_json(int64_t seconds) {
  if (static_cast<uint64_t>(seconds) >= kFarTime) return Json(seconds);
  return Json(generic::registry::types::format_datetime(seconds));
}

std::expected<Json, std::string> span_json(const v016::registry::schema::Trace& trace) {
  TraceNames names;
  Json events = Json::object();
  for (const auto& item : trace.events) {
    Json event = Json::object();
    event["event"] = names.event(item.value.event);
    event["timestamp"] = time_json(item.value.timestamp);
    event["keyValues"] = key_values(names, item.value.keyValues);
    events[std::to_string(item.number)] = std::move(event);
  }
  if (names.failure) return std::unexpected(std::move(*names.failure));
  Json out = Json::object();
  out["events"] = std::move(events);
  return out;
}

std::expected<Json, std::string> metric_json(const v016::registry::schema::Metric& metric) {
  using v016::registry::schema::Metric;
  TraceNames names;
  Json out;
  switch (metric.variant) {
    case Metric::kGauge:
      out = typed_value("Gauge");
      out["count"] = metric.gauge.count;
      out["metric"] = names.metric(metric.gauge.metric);
      break;
    case Metric::kHistogram:
      out = typed_value("Histogram");
      out["count"] = metric.histogram.count;
      out["sum"] = metric.histogram.sum;
      out["metric"] = names.metric(metric.histogram.metric);
      break;
    default:
      out = typed_value("Counter");
      out["count"] = metric.counter.count;
      out["metric"] = names.metric(metric.counter.metric);
      break;
  }
  if (names.failure) return std::unexpected(std::move(*names.failure));
  return out;
}

TelemetryStores::TelemetryStores(std::optional<Definition> spans, std::optional<Definition> metrics, Opener opener)
    : spans_definition_(std::move(spans)), metrics_definition_(std::move(metrics)), opener_(opener) {}

model::Result<TelemetryStores::Pair> TelemetryStores::get() {
  std::lock_guard lock(mutex_);
  if (opened_) return *opened_;
  auto open = [&](const Definition& d) -> model::Result<v016::store::Store> {
    auto store = opener_(d);
    if (!store) return std::unexpected(model::Error::fatal("failed to open the v0.16 store: " + store.error()));
    return std::move(*store);
  };
  Pair pair;
  if (spans_definition_) {
    auto store = open(*spans_definition_);
    if (!store) return std::unexpected(std::move(store.error()));
    pair.spans = std::move(*store);
  }
  if (metrics_definition_) {
    if (spans_definition_ && *spans_definition_ == *metrics_definition_) {
      pair.metrics = pair.spans;
    } else {
      auto store = open(*metrics_definition_);
      if (!store) return std::unexpected(std::move(store.error()));
      pair.metrics = std::move(*store);
    }
  }
  opened_ = pair;
  return pair;
}

}  // namespace source_v016
