// Range-scan callbacks of the store core: each is built by its caller over
// lists the caller owns, handed to Store::iterate, and read afterwards.
// They run one call at a time on the thread that delivers the records.
//
//   Property key  := account:u32 collection:u8 field:u8 document:u32
//   Acl key       := grantee:u32 account:u32 collection:u8 document:u32
//   lease key     := FF FF FF FF node:u16;  lease value := lease:u64be name
//   search entry  := index+0x80 id:u64 -> archived full-text term index
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "v016/store/backend.h"
#include "v016/store/store.h"
#include "v016/store/write_batch.h"

namespace v016::store {

struct BlobLink {
  uint32_t document_id;
  uint8_t collection;
  std::array<uint8_t, 32> hash;
  friend bool operator==(const BlobLink&, const BlobLink&) = default;
};

// Collects the blob hash of every record of a Property scan of `collection`:
// email metadata (0), Sieve scripts (5) and file nodes with a file (12);
// other collections add nothing. Unpack and access failures end the scan.
IterateCallback blob_links_closure(uint8_t collection, std::vector<BlobLink>& links);

struct AccessGrant {
  uint32_t grantee_id;
  uint64_t rights;  // always 0: the scan reads keys only
  uint32_t account_id;
  uint32_t document_id;
  uint8_t collection;  // 14 for any collection of 14 or more
  friend bool operator==(const AccessGrant&, const AccessGrant&) = default;
};

// Collects the grants on the documents of `account_id` from every Acl key,
// and the set of their grantees.
IterateCallback acl_grants_closure(uint32_t account_id, std::set<uint32_t>& grantees, std::vector<AccessGrant>& grants);

// Scans every Acl key, keys only, with acl_grants_closure.
Result<void> acl_query(const Store& store, uint32_t account_id, std::set<uint32_t>& grantees,
                       std::vector<AccessGrant>& grants);

// For every term-less global entry of search index `index`: one write batch
// that deletes the entry's full-text index keys.
IterateCallback search_index_closure(uint8_t index, std::vector<WriteBatch>& batches);

struct NodeIdLease {
  std::string name;
  uint64_t lease;
  uint64_t age;   // reference time - lease, or 0 when the lease is later
  uint64_t hash;  // XXH3-64 of the whole stored value
  uint16_t node_id;
  friend bool operator==(const NodeIdLease&, const NodeIdLease&) = default;
};

// Collects the node-id leases of ReservedKindKey records; records that do
// not follow the layout are skipped silently.
IterateCallback named_id_closure(uint64_t reference_time, std::vector<NodeIdLease>& leases);

// Adds to `found` every requested document id that has a Property key of
// the scanned field.
IterateCallback document_set_closure(const std::set<uint32_t>& requested, std::set<uint32_t>& found);

// The requested documents of (account, collection) that have a field-50
// record; no scan at all for an empty request.
Result<std::set<uint32_t>> document_set(const Store& store, uint32_t account_id, uint8_t collection,
                                        const std::set<uint32_t>& requested);

}  // namespace v016::store
