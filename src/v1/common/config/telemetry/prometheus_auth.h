// The Basic credential of the Prometheus pull endpoint: Base64 of
// "user:secret" (no scheme word), nothing when neither is set, or an error
// when only one of the two is set (an empty text counts as not set).
#pragma once

#include <expected>
#include <optional>
#include <string>

namespace v1::common::config::telemetry {

std::expected<std::optional<std::string>, std::string> prometheus_basic_auth(const std::optional<std::string>& username,
                                                                             const std::optional<std::string>& secret);

}  // namespace v1::common::config::telemetry
