// Building the cache set: each cache sized from its Cache property and a
// fixed estimate of the memory one entry takes (per-entry bytes below).
#include "v1/common/cache/caches.h"

#include <algorithm>

#include "v1/registry/schema/cache.h"

namespace v1::common::cache {
namespace {

using v1::registry::ObjectType;
using v1::registry::schema::Cache;
using Clock = std::chrono::steady_clock;

constexpr ObjectType kCacheSetKind{19};

}  // namespace

AccountCache AccountCache::make(std::string_view label, std::uint64_t capacity, std::uint64_t per_entry,
                                std::shared_ptr<swap::SwapTierState> swap, std::uint8_t kind) {
  return AccountCache{CacheSizing::single_shard(label, capacity, per_entry), std::move(swap), kind};
}

LargeAccountStore LargeAccountStore::make(std::uint64_t budget, const v1::registry::types::Duration& ttl,
                                          Clock::time_point now) {
  LargeAccountStore store;
  store.budget = budget;
  const bool zero = ttl.seconds == 0 && ttl.nanos == 0;
  store.ttl_seconds = ttl.seconds == 0 && !zero ? 1 : ttl.seconds;
  if (!zero) {
    store.built_at = now;
    store.check_interval = std::max<std::uint64_t>(1, store.ttl_seconds / 16);
  }
  return store;
}

std::uint64_t name_entry_weight(std::string_view name) {
  return 24 + (name.size() > 24 ? name.size() : 0) + 4 + kEntryOverhead;
}

Caches Caches::build(store::registry::Bootstrap& bootstrap, const store::Registry& registry,
                     const swap::SwapStores& stores) {
  const v1::registry::Object object = bootstrap.singleton(kCacheSetKind);
  const Cache& c = *object.get<Cache>();

  Caches set;
  set.swap = swap::build(c.swap, bootstrap, stores);
  const Clock::time_point now = Clock::now();
  const auto tier = set.swap.shared_state();

  set.access_tokens = CacheSizing::make("accessTokens", c.accessTokens - c.accessTokens / 8, 399);
  set.access_tokens_small = CacheSizing::single_shard("accessTokens", c.accessTokens / 8, 399);
  set.http_auth = CacheSizing::make("httpAuth", c.httpAuth, 104);
  set.messages = AccountCache::make("messages", c.messages, 11144, tier, 0);
  set.messages_large = LargeAccountStore::make(c.messagesLarge, c.messagesLargeTtl, now);
  set.groupware_large = LargeAccountStore::make(c.groupwareLarge, c.groupwareLargeTtl, now);
  set.files = AccountCache::make("files", c.files, 28136, tier, 4);
  set.events = AccountCache::make("events", c.events, 28136, tier, 2);
  set.contacts = AccountCache::make("contacts", c.contacts, 28136, tier, 3);
  set.scheduling = AccountCache::make("scheduling", c.scheduling, 28136, tier, 8);
  // A quarter of the token budget, with 120 bytes per entry of that quarter.
  set.metadata_viewers = CacheSizing::make("metadataViewers", c.accessTokens / 4, 1);
  set.metadata_viewers.estimated_entries = std::max<std::uint64_t>(1, c.accessTokens / 480);
  set.metadata_viewers.shards = default_shards(set.metadata_viewers.estimated_entries);
  set.email_addresses = CacheSizing::make("emailAddresses", c.emailAddresses, 303);
  set.email_addresses_negative = TimedCacheSizing{CacheSizing::make("", c.emailAddressesNegative, 367), Clock::now()};
  set.principals = std::make_shared<PrincipalCache>(
      CacheSizing::make("domainNames", c.domainNames, 367), CacheSizing::make("", c.domainNamesNegative, 367),
      CacheSizing::make("domains", c.domains, 367), CacheSizing::make("accounts", c.accounts, 415));
  set.roles = CacheSizing::make("roles", c.roles, 511);
  set.tenants = CacheSizing::make("tenants", c.tenants, 351);
  set.mailing_lists = CacheSizing::make("mailingLists", c.mailingLists, 335);
  set.dkim_signatures = CacheSizing::make("dkimSignatures", c.dkimSignatures, 4320);
  set.dns_txt = CacheSizing::make("", c.dnsTxt, 592);
  set.dns_mx = CacheSizing::make("", c.dnsMx, 606);
  set.dns_ptr = CacheSizing::make("", c.dnsPtr, 320);
  set.dns_ipv4 = CacheSizing::make("", c.dnsIpv4, 566);
  set.dns_ipv6 = CacheSizing::make("", c.dnsIpv6, 590);
  set.dns_tlsa = CacheSizing::make("", c.dnsTlsa, 335);
  set.dns_mta_sts = CacheSizing::make("", c.dnsMtaSts, 359);
  set.spam_lookup = CacheSizing::make("", c.spamLookup, 582);
  set.directory_recipients = CacheSizing::make("", c.directoryRecipients, 303);
  set.external_public_keys = CacheSizing::make("", c.externalPublicKeys, 4144);

  set.directory_recipients_ttl = c.directoryRecipientsTtl;
  set.negative_ttl = c.negativeTtl;
  set.built_at = now;
  set.registry = registry;
  return set;
}

}  // namespace v1::common::cache
