// MetricType: a metric the version 1 server collects, an index with a dotted
// name. Most are counters of one event type and carry its name; the others
// (indexes 0 to 26 and a few later ones) are measured and count no event.
// The class is generic/trc/basic_metric_type.h; the list is metric_table.cc.
#pragma once

#include <cstdint>

#include "generic/trc/basic_metric_type.h"

namespace v1::trc {

struct MetricVocabulary {
  static constexpr uint16_t kCount = 399;
  // The metric table (metric_table.cc).
  struct Table;
};

using MetricType = generic::trc::BasicMetricType<MetricVocabulary>;

}  // namespace v1::trc

extern template class generic::trc::BasicMetricType<v1::trc::MetricVocabulary>;
