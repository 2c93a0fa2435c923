// The security group of the network settings: the addresses never banned
// (AllowedIp objects that have not expired, the trusted proxy networks and
// the loopback addresses), the automatic ban rules of the Security
// singleton and the password policy of the Authentication singleton.
// Expired AllowedIp objects are deleted on the way.
#include <algorithm>

#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/network/network_parts.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/allowed_ip.h"
#include "v1/registry/schema/authentication.h"
#include "v1/registry/schema/security.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::network {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

// Whether every mask bit of the address's width is set.
bool single_address(const IpAddrOrMask& network) {
  const std::size_t width = network.addr.size();
  return std::all_of(network.mask.begin(), network.mask.begin() + static_cast<std::ptrdiff_t>(width),
                     [](std::uint8_t byte) { return byte == 0xFF; });
}

// Adds one allowed network: a single address once (the first expiry
// stays), any other network once (same family, address and mask).
void allow_network(SecurityConfig& out, const IpAddrOrMask& network, std::uint64_t expires) {
  if (single_address(network)) {
    const bool known = std::any_of(out.allowed_addresses.begin(), out.allowed_addresses.end(),
                                   [&](const AllowedAddress& held) { return held.address == network.addr; });
    if (!known) out.allowed_addresses.push_back({network.addr, expires});
    return;
  }
  const bool known = std::any_of(out.allowed_ranges.begin(), out.allowed_ranges.end(),
                                 [&](const AllowedRange& held) { return held.network == network; });
  if (!known) out.allowed_ranges.push_back({network, expires});
}

IpAddrOrMask loopback(bool v6) {
  IpAddrOrMask out;
  out.addr.v6 = v6;
  if (v6) {
    out.addr.bytes[15] = 1;
  } else {
    out.addr.bytes = {127, 0, 0, 1};
  }
  std::fill(out.mask.begin(), out.mask.begin() + static_cast<std::ptrdiff_t>(out.addr.size()), 0xFF);
  return out;
}

BanRule ban_rule(const std::optional<schema::Rate>& rate, const std::optional<v1::registry::types::Duration>& period,
                 bool recovery) {
  BanRule out;
  if (rate && !recovery) out.rate = network_rate(*rate);
  if (period) out.period = period->seconds;
  return out;
}

}  // namespace

SecurityConfig parse_security(Bootstrap& context, std::int64_t now) {
  SecurityConfig out;
  struct Expired {
    std::uint64_t id;
    v1::store::registry::HashedObject stored;
  };
  std::vector<Expired> expired;
  for (auto& listed : context.list(ObjectType(schema::AllowedIp::kKind))) {
    const auto& allowed = *listed.object.get<schema::AllowedIp>();
    if (allowed.expiresAt && now >= *allowed.expiresAt) {
      expired.push_back({listed.id, {std::move(listed.object), listed.hash}});
      continue;
    }
    const std::uint64_t expires =
        allowed.expiresAt ? static_cast<std::uint64_t>(std::max<std::int64_t>(*allowed.expiresAt, 0)) : kNoExpiry;
    allow_network(out, allowed.address, expires);
  }
  const auto settings = read_singleton<schema::SystemSettings>(context);
  for (const auto& network : settings.proxyTrustedNetworks) allow_network(out, network, kNoExpiry);
  allow_network(out, loopback(false), kNoExpiry);
  allow_network(out, loopback(true), kNoExpiry);
  out.any_allowed_range = !out.allowed_ranges.empty();
  // A deletion that fails leaves the object; the next build meets it again.
  for (const auto& gone : expired) {
    (void)context.registry().write(
        v1::store::registry::DeleteOp{ObjectType(schema::AllowedIp::kKind), gone.id, {}, &gone.stored});
  }

  const auto security = read_singleton<schema::Security>(context);
  const bool recovery = context.node().recovery_mode;
  out.abuse = ban_rule(security.abuseBanRate, security.abuseBanPeriod, recovery);
  out.auth = ban_rule(security.authBanRate, security.authBanPeriod, recovery);
  out.loiter = ban_rule(security.loiterBanRate, security.loiterBanPeriod, recovery);
  out.scan = ban_rule(security.scanBanRate, security.scanBanPeriod, recovery);
  for (const auto& path : security.scanBanPaths) out.scan_paths.emplace_back(path, true);

  const auto authentication = read_singleton<schema::Authentication>(context);
  if (authentication.passwordDefaultExpiry) out.password_default_expiry = authentication.passwordDefaultExpiry->seconds;
  out.min_password_length = authentication.minPasswordLength;
  out.max_password_length = authentication.maxPasswordLength;
  out.min_password_strength = authentication.minPasswordStrength;
  out.password_hash_algorithm = authentication.passwordHashAlgorithm;
  return out;
}

}  // namespace v1::common::config::network
