// Alert message texts split into literal text and metric placeholders
// written "%{metric.name}%". A placeholder that is not closed by "}%" or
// names no known metric stays literal text.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v1/trc/metric.h"

namespace v1::common::config {

using AlertTemplatePart = std::variant<std::string, v1::trc::MetricType>;
using AlertTemplate = std::vector<AlertTemplatePart>;

// Never fails; an empty text gives an empty list.
AlertTemplate parse_alert_template(std::string_view text);

}  // namespace v1::common::config
