#include "v1/common/config/inner/blocked_ips.h"

#include "v1/registry/schema/blocked_ip.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::inner {

namespace schema = v1::registry::schema;

namespace {

bool is_single_address(const v1::registry::types::IpAddrOrMask& block) {
  for (std::size_t i = 0; i < block.addr.size(); ++i)
    if (block.mask[i] != 0xFF) return false;
  return true;
}

}  // namespace

BlockedAddresses read_blocked_addresses(v1::store::registry::Bootstrap& context, std::uint64_t now) {
  BlockedAddresses out;
  std::vector<v1::store::registry::ListedObject> expired;
  for (auto& listed : context.list(v1::registry::ObjectType(schema::BlockedIp::kKind))) {
    const auto& block = *listed.object.get<schema::BlockedIp>();
    if (block.expiresAt && now >= static_cast<std::uint64_t>(*block.expiresAt)) {
      expired.push_back(std::move(listed));
      continue;
    }
    const std::uint64_t expires = block.expiresAt ? static_cast<std::uint64_t>(*block.expiresAt) : kNeverExpires;
    if (is_single_address(block.address)) {
      auto [it, inserted] = out.addresses.emplace(block.address.addr, expires);
      if (!inserted && it->second < expires) it->second = expires;
    } else {
      out.networks.push_back(BlockedNetwork{block.address.addr, block.address.mask, expires});
    }
  }
  for (const auto& e : expired) {
    const v1::store::registry::HashedObject stored{e.object, e.hash};
    // A failed removal ("Failed to delete expired blocked IP from
    // registry.") is dropped: the block stays stored and goes next time.
    (void)context.registry().write(v1::store::registry::DeleteOp{e.object_type, e.id, {}, &stored});
  }
  return out;
}

}  // namespace v1::common::config::inner
