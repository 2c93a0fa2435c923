// Removing one account from the version 1 target: its share of its
// tenant's quota, its search-index entries kept in the data store, the
// links of its blobs, the grants other accounts hold on its documents, and
// every key under its account prefixes. Every step is a range deletion, a
// clear or a counter add that is safe to repeat, so a wipe run again after
// failing anywhere completes the removal without subtracting anything twice.
//
// Ranges deleted, with A the account id (4 bytes big-endian) and A+ the key
// just past every key that begins with A (A + 1; for account 4294967295,
// whose A + 1 does not fit, A followed by kPrefixEndBytes bytes FF, so that
// account's keys are removed too):
//
//   z, m   i A           .. i A FF*22        store-kept search index, i in 0 2 1 3
//   y      i A 0*4 0*8   .. i A FF*4 FF*8    search documents; FF i A 00/01 cleared
//   a      G A           .. (G A) + 1        grants of grantee G on A's documents
//   n      b A           .. b A+             counters, b in 0 1 2 3 4
//   l i p c v  A         .. A+               everything prefixed by the account
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/result.h"
#include "v1/store/registry/registry.h"
#include "v1/store/store.h"

namespace target_v1::wipe {

// Bytes FF after the prefix of account 4294967295 that end its ranges.
inline constexpr std::size_t kPrefixEndBytes = 1024;

// Where the search index of the server stage lives, as far as the wipe
// cares: in the data store's own subspaces, in SQL tables of the data
// store's database, or elsewhere (an external service or another store,
// never contacted).
enum class SearchPlace : uint8_t { DataStoreKept, DataStoreTables, Elsewhere };

// What the wipe takes of the target's server stage.
struct WipeStage {
  v1::store::Store data;
  v1::store::Registry registry;
  SearchPlace search = SearchPlace::Elsewhere;
  // Removes the search documents of (index, account) from SQL search tables
  // of the data store's database; used with DataStoreTables.
  std::function<model::Result<void>(uint8_t index, uint32_t account_id)> unindex;
  // The server's account destruction (the blob links of the account).
  std::function<model::Result<void>(uint32_t account_id)> destroy_account;
};

// The tenant of the account's Account object; none without the object or
// without a tenant.
model::Result<std::optional<uint32_t>> account_tenant(const v1::store::Registry& registry, uint32_t account_id);

// Moves the account's used quota off its tenant: one commit that adds the
// negated used quota to both counters, so a repeat finds 0 and does nothing.
model::Result<void> release_quota(const v1::store::Store& store, uint32_t account_id, uint32_t tenant_id);

// The account's search entries in the data store: the store-kept index when
// `store_kept`, and always the document bookkeeping and its two markers.
model::Result<void> delete_search_entries(const v1::store::Store& store, uint32_t account_id, bool store_kept);

// The distinct grantees holding grants on the account's documents.
model::Result<std::vector<uint32_t>> grantees_on_account(const v1::store::Store& store, uint32_t account_id);

// Deletes every grant of `grantees` on the account's documents in batches of
// at most 1000 range deletions (earlier when a batch is large).
model::Result<void> revoke_grants(const v1::store::Store& store, const std::vector<uint32_t>& grantees,
                                  uint32_t account_id);

// The account's counters and every key of its prefixed subspaces.
model::Result<void> delete_account_ranges(const v1::store::Store& store, uint32_t account_id);

// The blob links of the account's e-mails, file nodes and Sieve scripts
// (the server's account destruction over the data store).
model::Result<void> unlink_account_blobs(const v1::store::Store& store, uint32_t account_id);

// The whole wipe, in order.
model::Result<void> wipe_account(const WipeStage& stage, uint32_t account_id);

}  // namespace target_v1::wipe
