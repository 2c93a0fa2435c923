// MetricType: a metric the version 1 server collects, an index with a dotted
// name. Most are counters of one event type and carry its name; the others
// (indexes 0 to 26 and a few later ones) are measured and count no event.
// The class is v1/trc/basic_metric_type.h; the list is metric_table.cc.
#pragma once

#include <cstdint>

#include "v1/trc/basic_metric_type.h"

namespace v1::trc {

struct MetricVocabulary {
  static constexpr uint16_t kCount = 399;
  // The metric table (metric_table.cc).
  struct Table;
};

using MetricType = BasicMetricType<MetricVocabulary>;
extern template class BasicMetricType<MetricVocabulary>;

}  // namespace v1::trc
