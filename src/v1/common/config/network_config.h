// The network settings of the version 1 server: the HTTP face (base URL,
// response headers, rate limits, endpoint expression, client address
// source), the client configuration document and the service host names,
// the allowed addresses with the automatic ban rules and the password
// policy, the contact form, the address-to-network lookup, the task retry
// policy and the node's task flags. One step of the settings build reads
// them all; every problem becomes an entry of the start-up context and a
// fallback value, so the record is always complete.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "generic/registry/types/values.h"
#include "v1/common/expr/if_block.h"
#include "v1/utils/glob/glob_pattern.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

using NetworkDuration = generic::registry::types::Duration;  // seconds and nanoseconds
using generic::registry::types::IpAddr;
using generic::registry::types::IpAddrOrMask;

struct NetworkRate {
  std::uint64_t count = 0;
  NetworkDuration period;
  friend bool operator==(const NetworkRate&, const NetworkRate&) = default;
};

// Where the client address of an HTTP request comes from (by number).
enum class ClientIpSource : std::uint8_t { Peer, XForwardedFor, Forwarded };

struct HttpConfig {
  std::string base_url;
  std::vector<std::pair<std::string, std::string>> response_headers;  // (lower-case name, value)
  std::optional<std::string> redirect_root;
  std::optional<NetworkRate> rate_authenticated;
  std::optional<NetworkRate> rate_anonymous;
  expr::IfBlock allowed_endpoints;
  ClientIpSource client_ip_source = ClientIpSource::Peer;
  std::uint8_t forwarded_hops = 1;
};

// Never expires.
inline constexpr std::uint64_t kNoExpiry = ~std::uint64_t{0};

struct AllowedAddress {
  IpAddr address;
  std::uint64_t expires = kNoExpiry;  // seconds since 1970
  friend bool operator==(const AllowedAddress&, const AllowedAddress&) = default;
};
struct AllowedRange {
  IpAddrOrMask network;
  std::uint64_t expires = kNoExpiry;
  friend bool operator==(const AllowedRange&, const AllowedRange&) = default;
};

struct BanRule {
  std::optional<NetworkRate> rate;     // none in recovery mode
  std::optional<std::uint64_t> period;  // whole seconds
};

struct SecurityConfig {
  // Single addresses in the order first met (each address once), then the
  // other networks, each once.
  std::vector<AllowedAddress> allowed_addresses;
  std::vector<AllowedRange> allowed_ranges;
  bool any_allowed_range = false;
  BanRule abuse, auth, loiter, scan;
  // Matched without regard to case.
  std::vector<v1::utils::glob::GlobPattern> scan_paths;
  std::optional<std::uint64_t> password_default_expiry;  // whole seconds
  std::uint64_t min_password_length = 8;
  std::uint64_t max_password_length = 128;
  std::uint16_t min_password_strength = 3;     // PasswordStrength number
  std::uint16_t password_hash_algorithm = 0;  // PasswordHashAlgorithm number
};

struct ContactForm {
  std::vector<std::string> deliver_to;
  std::string default_from_address;
  std::string default_name;
  std::string default_subject;
  std::optional<std::string> field_email, field_name, field_subject, field_honey_pot;
  std::uint64_t max_size = 102400;
  std::optional<NetworkRate> rate_limit;
  bool validate_domain = true;
};

struct AsnResourceLookup {
  std::vector<std::string> asn_urls;
  std::vector<std::string> geo_urls;
  // The prepared request headers, the authorization included.
  std::vector<std::pair<std::string, std::string>> headers;
  std::uint64_t max_size = 0;
  NetworkDuration refresh_interval;
  NetworkDuration timeout;
  bool allow_invalid_certs = false;
};
struct AsnDnsLookup {
  std::string zone_ipv4, zone_ipv6;
  std::string separator;
  std::uint64_t index_asn = 0;
  std::optional<std::uint64_t> index_asn_name, index_country;
};
// Disabled (monostate), from CSV files over HTTP, or from DNS TXT records.
using AsnGeoLookup = std::variant<std::monostate, AsnResourceLookup, AsnDnsLookup>;

struct TaskRetryBackoff {
  NetworkDuration initial_delay{60, 0};
  NetworkDuration max_delay{21600, 0};
  double factor = 2.0;
  bool jitter = true;
};
struct TaskRetryFixed {
  NetworkDuration delay;
};
struct TaskRetry {
  std::uint64_t alert_after = 5;
  std::variant<TaskRetryBackoff, TaskRetryFixed> strategy;
};

// By ClusterTaskType number.
inline constexpr std::size_t kClusterTaskTypes = 10;

struct NetworkConfig {
  SecurityConfig security;
  AsnGeoLookup asn_lookup;
  std::string hostname;  // the server host name
  HttpConfig http;
  // The client configuration document cut around the OAuth issuer, and
  // whole without an issuer.
  std::string client_config_head, client_config_tail, client_config;
  std::uint8_t dav_services = 1;
  std::vector<std::pair<std::optional<std::string>, std::uint64_t>> mail_exchangers;  // (host name, priority)
  std::vector<std::pair<std::uint16_t, std::optional<std::string>>> services;         // (protocol, host name)
  std::optional<ContactForm> contact_form;
  TaskRetry task_retry;
  // "https://" + each HTTP host, then the other service hosts.
  std::vector<std::string> service_urls;
  // The base URL's host (with its explicit port) first, then the HTTP
  // service hosts.
  std::vector<std::string> http_hosts;
  std::optional<std::string> registrable_domain;
  bool jmap_or_webdav = false;
  std::uint64_t node_id = 0;
  std::uint64_t max_buffered_memory = 0;
  std::array<bool, kClusterTaskTypes> tasks{};
  bool acme_tls_alpn = true;
  bool acme_http = true;
  bool include_secrets = false;
};

// Reads the network settings at the time `now` (seconds since 1970; an
// AllowedIp whose expiry is at or before it is deleted from the registry).
NetworkConfig parse_network(v1::store::registry::Bootstrap& context, std::int64_t now);
// The same at the current time.
NetworkConfig parse_network(v1::store::registry::Bootstrap& context);

// One quarter of the physical memory in bytes, or nothing when the system
// does not tell it.
std::optional<std::uint64_t> quarter_of_physical_memory();

}  // namespace v1::common::config
