// MetricType: a metric the version 0.16 server collects, an index with a dotted
// name. Most are counters of one event type and carry its name; the others
// (indexes 0 to 26) are measured and count no event. The class is
// v1/trc/basic_metric_type.h; the list is metric_table.cc.
#pragma once

#include <cstdint>

#include "v1/trc/basic_metric_type.h"

namespace v016::trc {

struct MetricVocabulary {
  static constexpr uint16_t kCount = 369;
  // The metric table (metric_table.cc).
  struct Table;
};

using MetricType = v1::trc::BasicMetricType<MetricVocabulary>;

}  // namespace v016::trc

extern template class v1::trc::BasicMetricType<v016::trc::MetricVocabulary>;
