// MetricType: a metric the version 0.16 server collects, an index with a dotted
// name. Most are counters of one event type and carry its name; the others
// (indexes 0 to 26) are measured and count no event.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace v016::trc {

class MetricType {
 public:
  static constexpr uint16_t kCount = 369;

  // REQUIRES: index < kCount.
  constexpr explicit MetricType(uint16_t index) : index_(index) {}
  constexpr uint16_t index() const { return index_; }

  // The dotted name, a static text.
  std::string_view name() const;
  // The id of the counted event; none for a measured metric.
  std::optional<uint16_t> event_type() const;

  static std::optional<MetricType> from_index(uint16_t index);
  // The metric whose name equals `name` byte for byte.
  static std::optional<MetricType> try_parse(std::string_view name);
  // Every metric, each once.
  static std::span<const MetricType> all();

  friend constexpr bool operator==(MetricType, MetricType) = default;

 private:
  uint16_t index_;
};

}  // namespace v016::trc
