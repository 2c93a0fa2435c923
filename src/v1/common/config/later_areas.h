// The settings areas whose readers are still to come: SMTP (but for its
// sender authentication), metrics and the spam filter. Each stand-in
// reads the objects its area starts from, so invalid objects and store
// failures are recorded in the order of the build, and returns the area's
// defaults (an empty record) until its reader replaces it.
#pragma once

#include "v1/common/config/network_config.h"
#include "v1/common/config/oauth_config.h"
#include "v1/common/config/sender_auth_config.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// Holds only its sender authentication part until the SMTP reader comes.
struct SmtpConfig {
  SenderAuthConfig sender_auth;
};
struct MetricsConfig {};
struct SpamFilterConfig {};

SmtpConfig parse_smtp(v1::store::registry::Bootstrap& context);
MetricsConfig parse_metrics(v1::store::registry::Bootstrap& context);
SpamFilterConfig parse_spam_filter(v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config
