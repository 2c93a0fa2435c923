#include "v1/common/config/telemetry/prometheus_auth.h"

#include "platform/codec/base64.h"

namespace v1::common::config::telemetry {

std::expected<std::optional<std::string>, std::string> prometheus_basic_auth(const std::optional<std::string>& username,
                                                                             const std::optional<std::string>& secret) {
  const bool has_user = username && !username->empty();
  const bool has_secret = secret && !secret->empty();
  if (has_user && has_secret) return platform::codec::base64_encode(*username + ":" + *secret);
  if (!has_user && !has_secret) return std::nullopt;
  if (has_user) return std::unexpected(std::string("Prometheus authUsername is set but authSecret is not"));
  return std::unexpected(std::string("Prometheus authSecret is set but authUsername is not"));
}

}  // namespace v1::common::config::telemetry
