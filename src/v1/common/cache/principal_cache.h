// PrincipalCache: the caches of the account and domain lookups (Server::
// try_principal, principal, domain, domain_by_name): accounts and domains by
// id with their joined loads, domain names to domain ids, and the names known
// to belong to no domain with their expiry.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "v1/common/cache/cached_domain.h"
#include "v1/common/cache/cached_principal.h"
#include "v1/common/cache/get_or_load.h"
#include "v1/common/cache/weighted_cache.h"

namespace v1::common::cache {

using DomainRef = std::shared_ptr<const CachedDomain>;
using PrincipalRef = std::shared_ptr<const CachedPrincipal>;

struct PrincipalCache {
  // Made in this order; the negative name cache's clock starts right after
  // it is made.
  PrincipalCache(const CacheSizing& names, const CacheSizing& negative_names, const CacheSizing& domains,
                 const CacheSizing& accounts)
      : domain_names(names),
        domain_names_negative(negative_names),
        negative_created(std::chrono::steady_clock::now()),
        domains(domains),
        accounts(accounts) {}

  WeightedCache<std::string, std::uint32_t> domain_names;
  WeightedCache<std::string, std::uint32_t> domain_names_negative;  // name -> expiry in seconds from creation
  std::chrono::steady_clock::time_point negative_created;
  WeightedCache<std::uint32_t, DomainRef> domains;
  WeightedCache<std::uint32_t, PrincipalRef> accounts;

  LoadGate<std::uint32_t, DomainRef> domain_loads;
  LoadGate<std::uint32_t, PrincipalRef> account_loads;
};

// The weight of a domain-name entry: 24 for the key (plus the name when
// longer), 4 for the value and the per-entry overhead.
std::uint64_t name_entry_weight(std::string_view name);

}  // namespace v1::common::cache
