// Alert message templates of version 0.16: literal text and placeholders of
// the version 0.16 metrics (generic/alert/alert_template.h).
#pragma once

#include <string_view>

#include "generic/alert/alert_template.h"
#include "v016/trc/metric.h"

namespace v016::common::enterprise {

using AlertContentToken = std::variant<std::string, trc::MetricType>;

struct AlertContent {
  std::vector<AlertContentToken> tokens;

  // Never fails; an empty text gives no tokens.
  static AlertContent parse(std::string_view text) {
    return AlertContent{generic::alert::parse_alert_template<trc::MetricType>(text)};
  }
};

}  // namespace v016::common::enterprise
