// The groups of the network settings step, each read on its own; the step
// (network_config.cc) calls them in its order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "v1/common/config/network_config.h"
#include "v1/registry/schema/system_settings.h"

namespace v1::common::config::network {

// The Http singleton; `jmap_host` gives the base URL when the node has no
// public URL.
HttpConfig parse_http(v1::store::registry::Bootstrap& context, const std::string& jmap_host);

// The HTTP host list, service URL list, registrable domain and JMAP-or-WebDAV
// flag, from the base URL and the configured services.
void derive_service_hosts(NetworkConfig& out, const v1::registry::schema::SystemSettings& settings,
                          const std::string& server_host);

// The allowed addresses (deleting expired AllowedIp objects), the ban rules
// and the password policy.
SecurityConfig parse_security(v1::store::registry::Bootstrap& context, std::int64_t now);

std::optional<ContactForm> parse_contact_form(v1::store::registry::Bootstrap& context);

AsnGeoLookup parse_asn_lookup(v1::store::registry::Bootstrap& context);

NetworkRate network_rate(const v1::registry::schema::Rate& rate);

}  // namespace v1::common::config::network
