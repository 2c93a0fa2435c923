// Keeps the outbound HTTP requests of the version 1 server code away from
// local and reserved destinations when the client's policy asks for it. The
// checks are pure functions; a caller applies check_url to a URL before it
// sends a request, the redirect check judges every redirect target, and the
// public-address filter refuses a non-public address at connection time, so
// that a public name resolving to a private address is refused too.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "platform/http/url.h"
#include "v1/utils/outbound/outbound_error.h"

struct sockaddr;

namespace v1::utils::outbound {

enum class OutboundPolicy : uint8_t {
  Unrestricted = 0,       // no check at all
  PublicHttps = 1,        // only "https", only public hosts and addresses
  PublicHttpOrHttps = 2,  // "http" or "https", only public hosts and addresses
};

using Ipv4Address = std::array<uint8_t, 4>;
using Ipv6Address = std::array<uint8_t, 16>;
using IpAddress = std::variant<Ipv4Address, Ipv6Address>;

// The address of an IP literal ("10.0.0.1", "::1"), or nothing.
std::optional<IpAddress> parse_ip_address(std::string_view text);

bool is_public_address(const Ipv4Address& address);
bool is_public_address(const Ipv6Address& address);
bool is_public_address(const IpAddress& address);
// A socket address of family AF_INET or AF_INET6; any other is not public.
bool is_public_address(const sockaddr* address);

// NonPublicHost unless `host` (ASCII) has a registrable domain under a listed
// public suffix that is not reserved ("arpa", "in-addr.arpa", "ip6.arpa",
// "home.arpa", "onion").
std::expected<void, OutboundError> check_public_host(std::string_view host);

// Scheme, credentials and host of `url` under `policy`; the port and path are
// not looked at.
std::expected<void, OutboundError> check_url(OutboundPolicy policy, const platform::http::Url& url);

// The judgement of a restricted client on a redirect: `visited` counts the
// URLs requested so far, the first included; more than 3 gives
// TooManyRedirects, else the target must pass check_url.
std::expected<void, OutboundError> check_redirect(OutboundPolicy policy, std::size_t visited,
                                                  std::string_view target);

}  // namespace v1::utils::outbound
