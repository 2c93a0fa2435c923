// MetricType: a metric the version 0.16 server collects, an index with a dotted
// name. Most are counters of one event type and carry its name; the others
// (indexes 0 to 26) are measured and count no event. The class is
// generic/trc/basic_metric_type.h; the list is metric_table.cc.
#pragma once

#include <cstdint>

#include "generic/trc/basic_metric_type.h"

namespace v016::trc {

struct MetricVocabulary {
  static constexpr uint16_t kCount = 369;
  // The metric table (metric_table.cc).
  struct Table;
};

using MetricType = generic::trc::BasicMetricType<MetricVocabulary>;

}  // namespace v016::trc

extern template class generic::trc::BasicMetricType<v016::trc::MetricVocabulary>;
