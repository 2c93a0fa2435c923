// BasicMetricType<V>: a metric one server version collects, an index below
// V::kCount with a dotted name. Most are counters of one event type and
// carry its name; the others are measured and count no event. Instances:
// v1::trc::MetricType and v016::trc::MetricType; each version keeps its own
// list.
//
// REQUIRES: V gives kCount and declares a struct Table, defined in the
// version's table file only, whose kRows is that version's MetricRow array
// in index order, kCount rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace generic::trc {

template <class V>
class BasicMetricType {
 public:
  static constexpr uint16_t kCount = V::kCount;

  // REQUIRES: index < kCount.
  constexpr explicit BasicMetricType(uint16_t index) : index_(index) {}
  constexpr uint16_t index() const { return index_; }

  // The dotted name, a static text.
  std::string_view name() const;
  // The id of the counted event; none for a measured metric.
  std::optional<uint16_t> event_type() const;

  static std::optional<BasicMetricType> from_index(uint16_t index);
  // The metric whose name equals `name` byte for byte.
  static std::optional<BasicMetricType> try_parse(std::string_view name);
  // Every metric, each once.
  static std::span<const BasicMetricType> all();

  friend constexpr bool operator==(BasicMetricType, BasicMetricType) = default;

 private:
  uint16_t index_;
};

// A row of a version's metric table.
struct MetricRow {
  std::string_view name;
  int16_t event;  // the counted event, or -1 for a measured metric
};

}  // namespace generic::trc
