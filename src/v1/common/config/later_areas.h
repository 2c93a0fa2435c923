// The settings areas whose readers are still to come: network, SMTP, OAuth
// and OpenID Connect, metrics and the spam filter. Each stand-in reads the objects its area starts from, so invalid
// objects and store failures are recorded in the order of the build, and
// returns the area's defaults (an empty record) until its reader replaces it.
#pragma once

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

struct NetworkConfig {};
struct SmtpConfig {};
struct OAuthConfig {};
struct MetricsConfig {};
struct SpamFilterConfig {};

NetworkConfig parse_network(v1::store::registry::Bootstrap& context);
SmtpConfig parse_smtp(v1::store::registry::Bootstrap& context);
OAuthConfig parse_oauth(v1::store::registry::Bootstrap& context);
MetricsConfig parse_metrics(v1::store::registry::Bootstrap& context);
SpamFilterConfig parse_spam_filter(v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config
