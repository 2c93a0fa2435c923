#include "v1/utils/outbound/policy.h"

#include <arpa/inet.h>
#include <libpsl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/text/ascii.h"
#include "v1/utils/public_suffix.h"

namespace v1::utils::outbound {
namespace {

bool in_v4(const Ipv4Address& a, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, int bits) {
  const uint32_t addr = uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
  const uint32_t net = uint32_t{b0} << 24 | uint32_t{b1} << 16 | uint32_t{b2} << 8 | b3;
  const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
  return (addr & mask) == (net & mask);
}

// Whether the first `bits` bits of `a` equal those of `prefix`.
bool in_v6(const Ipv6Address& a, std::initializer_list<uint16_t> groups, int bits) {
  Ipv6Address prefix{};
  size_t i = 0;
  for (uint16_t g : groups) {
    prefix[i++] = static_cast<uint8_t>(g >> 8);
    prefix[i++] = static_cast<uint8_t>(g);
  }
  int full = bits / 8;
  if (!std::equal(a.begin(), a.begin() + full, prefix.begin())) return false;
  int rest = bits % 8;
  if (rest == 0) return true;
  const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
  return (a[static_cast<size_t>(full)] & mask) == (prefix[static_cast<size_t>(full)] & mask);
}

Ipv4Address v4_at(const Ipv6Address& a, size_t offset) {
  return {a[offset], a[offset + 1], a[offset + 2], a[offset + 3]};
}

bool all_zero(const Ipv6Address& a, size_t from, size_t to) {
  return std::all_of(a.begin() + static_cast<std::ptrdiff_t>(from), a.begin() + static_cast<std::ptrdiff_t>(to),
                     [](uint8_t b) { return b == 0; });
}

}  // namespace

std::optional<IpAddress> parse_ip_address(std::string_view text) {
  const std::string s(text);
  Ipv4Address v4;
  if (inet_pton(AF_INET, s.c_str(), v4.data()) == 1) return v4;
  Ipv6Address v6;
  if (inet_pton(AF_INET6, s.c_str(), v6.data()) == 1) return v6;
  return std::nullopt;
}

bool is_public_address(const Ipv4Address& a) {
  return !(in_v4(a, 0, 0, 0, 0, 8) || in_v4(a, 10, 0, 0, 0, 8) || in_v4(a, 172, 16, 0, 0, 12) ||
           in_v4(a, 192, 168, 0, 0, 16) || in_v4(a, 100, 64, 0, 0, 10) || in_v4(a, 127, 0, 0, 0, 8) ||
           in_v4(a, 169, 254, 0, 0, 16) || in_v4(a, 192, 0, 0, 0, 24) || in_v4(a, 192, 0, 2, 0, 24) ||
           in_v4(a, 198, 51, 100, 0, 24) || in_v4(a, 203, 0, 113, 0, 24) || in_v4(a, 192, 88, 99, 0, 24) ||
           in_v4(a, 198, 18, 0, 0, 15) || in_v4(a, 224, 0, 0, 0, 4) || in_v4(a, 240, 0, 0, 0, 4));
}

bool is_public_address(const Ipv6Address& a) {
  // 1. Unspecified and loopback.
  if (all_zero(a, 0, 15) && (a[15] == 0 || a[15] == 1)) return false;
  // 2. Multicast.
  if (a[0] == 0xFF) return false;
  // 3. IPv4-compatible and IPv4-mapped forms.
  if (all_zero(a, 0, 10) && ((a[10] == 0 && a[11] == 0) || (a[10] == 0xFF && a[11] == 0xFF))) {
    return is_public_address(v4_at(a, 12));
  }
  // 4. 6to4: bits 16 to 47 carry an IPv4 address.
  if (in_v6(a, {0x2002}, 16)) return is_public_address(v4_at(a, 2));
  // 5. NAT64: the well-known prefix carries an IPv4 address; its other
  //    forms are not public.
  if (in_v6(a, {0x0064, 0xff9b}, 32)) {
    if (all_zero(a, 4, 12)) return is_public_address(v4_at(a, 12));
    return false;
  }
  // 6. ::ffff:0:0/96.
  if (all_zero(a, 0, 8) && a[8] == 0xFF && a[9] == 0xFF && a[10] == 0 && a[11] == 0) {
    return is_public_address(v4_at(a, 12));
  }
  // 7. Special-purpose blocks.
  if (in_v6(a, {0x2001, 0x0000}, 32) || in_v6(a, {0x2001, 0x0002, 0x0000}, 48) || in_v6(a, {0x2001, 0x0db8}, 32) ||
      in_v6(a, {0x2001, 0x0020}, 28) || in_v6(a, {0x3fff}, 20) || in_v6(a, {0x0100, 0, 0, 0}, 64) ||
      in_v6(a, {0xfc00}, 7) || in_v6(a, {0xfe80}, 10) || in_v6(a, {0xfec0}, 10) || in_v6(a, {0x5f00}, 16)) {
    return false;
  }
  return true;
}

bool is_public_address(const IpAddress& address) {
  return std::visit([](const auto& a) { return is_public_address(a); }, address);
}

bool is_public_address(const sockaddr* address) {
  if (address == nullptr) return false;
  if (address->sa_family == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    Ipv4Address a;
    std::memcpy(a.data(), &in.sin_addr, 4);
    return is_public_address(a);
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, address, sizeof in6);
    Ipv6Address a;
    std::memcpy(a.data(), &in6.sin6_addr, 16);
    return is_public_address(a);
  }
  return false;
}

std::expected<void, OutboundError> check_public_host(std::string_view host) {
  std::string name = platform::text::ascii_lowercase(host);
  if (!name.empty() && name.back() == '.') name.pop_back();
  const psl_ctx_t* psl = v1::utils::public_suffix_list();
  if (name.empty() || psl == nullptr) return std::unexpected(OutboundError::NonPublicHost);
  // A top-level label the list does not name is matched only by the implicit
  // default rule.
  const size_t dot = name.rfind('.');
  const std::string tld = dot == std::string::npos ? name : name.substr(dot + 1);
  if (!psl_is_public_suffix2(psl, tld.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE)) {
    return std::unexpected(OutboundError::NonPublicHost);
  }
  const char* suffix = psl_unregistrable_domain(psl, name.c_str());
  if (suffix == nullptr) return std::unexpected(OutboundError::NonPublicHost);
  const std::string_view suffix_view(suffix);
  if (name.size() < suffix_view.size() + 2) return std::unexpected(OutboundError::NonPublicHost);
  for (std::string_view reserved : {"arpa", "in-addr.arpa", "ip6.arpa", "home.arpa", "onion"}) {
    if (suffix_view == reserved) return std::unexpected(OutboundError::NonPublicHost);
  }
  return {};
}

std::expected<void, OutboundError> check_url(OutboundPolicy policy, const platform::http::Url& url) {
  if (policy == OutboundPolicy::Unrestricted) return {};
  const bool scheme_ok = url.scheme == "https" || (policy == OutboundPolicy::PublicHttpOrHttps && url.scheme == "http");
  if (!scheme_ok) return std::unexpected(OutboundError::InsecureScheme);
  if (!url.user.empty() || !url.password.empty()) return std::unexpected(OutboundError::Credentials);
  if (url.host.empty()) return std::unexpected(OutboundError::MissingHost);
  if (auto ip = parse_ip_address(url.host)) {
    if (!is_public_address(*ip)) return std::unexpected(OutboundError::NonPublicAddress);
    return {};
  }
  return check_public_host(url.host);
}

std::expected<void, OutboundError> check_redirect(OutboundPolicy policy, std::size_t visited,
                                                  std::string_view target) {
  if (visited > 3) return std::unexpected(OutboundError::TooManyRedirects);
  auto url = platform::http::Url::parse(target);
  if (!url) return std::unexpected(OutboundError::InvalidUrl);
  return check_url(policy, *url);
}

}  // namespace v1::utils::outbound
