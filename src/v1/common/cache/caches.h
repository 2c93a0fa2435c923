// The cache set of the carried version 1 server code, built empty from the
// Cache singleton (Caches::build): the swap tier, the account data caches,
// the principal and domain caches, and the sizing of every other cache.
//
// The caches whose entries belong to components still to come (tokens, DNS
// answers, DKIM signatures, spam lookups, ...) are kept as their sizing
// (CacheSizing); their owners make the cache from it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "v1/common/cache/principal_cache.h"
#include "v1/common/cache/sizing.h"
#include "v1/common/cache/swap/swap_tier.h"
#include "v1/registry/types/values.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/registry.h"

namespace v1::common::cache {

// A per-account data cache: one shard, the tier's shared state when the
// tier is enabled, and the cache's kind number for the tier.
struct AccountCache {
  CacheSizing sizing;
  std::shared_ptr<swap::SwapTierState> swap;
  std::uint8_t kind = 0;

  static AccountCache make(std::string_view label, std::uint64_t capacity, std::uint64_t per_entry,
                           std::shared_ptr<swap::SwapTierState> swap, std::uint8_t kind);
};

// The store of large accounts: a byte budget (0 switches it off) and a time
// to live in whole seconds; with a non-zero duration, the time of the build
// and a check interval.
struct LargeAccountStore {
  std::uint64_t budget = 0;
  std::uint64_t ttl_seconds = 0;
  std::optional<std::chrono::steady_clock::time_point> built_at;
  std::optional<std::uint64_t> check_interval;

  static LargeAccountStore make(std::uint64_t budget, const v1::registry::types::Duration& ttl,
                                std::chrono::steady_clock::time_point now);
};

// A cache whose entries expire counted from the cache's creation.
struct TimedCacheSizing {
  CacheSizing sizing;
  std::chrono::steady_clock::time_point created;
};

struct Caches {
  using Duration = v1::registry::types::Duration;
  static constexpr std::uint32_t kFixedCount = 5000;

  swap::SwapTier swap;
  Duration directory_recipients_ttl = Duration::from_millis(600000);
  Duration negative_ttl = Duration::from_millis(3600000);
  std::uint32_t fixed_count = kFixedCount;
  std::chrono::steady_clock::time_point built_at{};

  CacheSizing access_tokens;        // 1
  CacheSizing access_tokens_small;  // 2
  CacheSizing http_auth;            // 3
  AccountCache messages;            // 4
  LargeAccountStore messages_large;   // 5
  LargeAccountStore groupware_large;  // 6
  AccountCache files;               // 7
  AccountCache events;              // 8
  AccountCache contacts;            // 9
  AccountCache scheduling;          // 10
  CacheSizing metadata_viewers;     // 11
  CacheSizing email_addresses;      // 12
  TimedCacheSizing email_addresses_negative;  // 13
  std::shared_ptr<PrincipalCache> principals;  // 14 to 17
  CacheSizing roles;                // 18
  CacheSizing tenants;              // 19
  CacheSizing mailing_lists;        // 20
  CacheSizing dkim_signatures;      // 21
  CacheSizing dns_txt;              // 22
  CacheSizing dns_mx;               // 23
  CacheSizing dns_ptr;              // 24
  CacheSizing dns_ipv4;             // 25
  CacheSizing dns_ipv6;             // 26
  CacheSizing dns_tlsa;             // 27
  CacheSizing dns_mta_sts;          // 28
  CacheSizing spam_lookup;          // 29
  CacheSizing directory_recipients;  // 30
  CacheSizing external_public_keys;  // 31

  // What the account and domain loads read: the registry (with the
  // recovery administrator credential) and the server's default
  // per-account object limits, which the settings core build sets.
  store::Registry registry{store::Store(), {}};
  std::array<std::uint32_t, PrincipalExtras::kObjectQuotas> default_object_quotas{};

  // Reads the Cache singleton (an invalid one costs an Invalid issue and
  // the defaults), sets the swap tier up and makes every cache, empty.
  // Never fails.
  static Caches build(store::registry::Bootstrap& bootstrap, const store::Registry& registry,
                      const swap::SwapStores& stores);
};

}  // namespace v1::common::cache
