// Alert message texts of version 1: literal text and placeholders of the
// version 1 metrics (generic/alert/alert_template.h).
#pragma once

#include <string_view>

#include "generic/alert/alert_template.h"
#include "v1/trc/metric.h"

namespace v1::common::config {

using AlertTemplatePart = std::variant<std::string, v1::trc::MetricType>;
using AlertTemplate = generic::alert::AlertTemplate<v1::trc::MetricType>;

// Never fails; an empty text gives an empty list.
inline AlertTemplate parse_alert_template(std::string_view text) {
  return generic::alert::parse_alert_template<v1::trc::MetricType>(text);
}

}  // namespace v1::common::config
